#!/usr/bin/env bash
# Through a desktop sound server, as a user hears the program: on a private PulseAudio and on a
# private PipeWire, the program left to choose its output speaks to the server with a stream of its
# own (on PipeWire its native one), which rests while nothing sounds, is heard when Q types a
# note, and rests again a little after the note has died away; the next note wakes it again. Each
# note that wakes the stream is heard whole, from its first frame, and so is one that wakes SDL's
# resting device (the disk driver).
# Usage: sound_server_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
source "$(dirname "$0")/support/sound_servers.sh"
roads_init "${1:?program folder}" "${2:?build folder}" sound_server

REST_SECONDS=10             # the note, its second of silence, and a loaded machine
LISTEN_MS=600
BURST_MS=200
REST_FRAMES=$((ROADS_RATE * 3 / 2))  # past the second of silence after which an output rests

for command in pulseaudio pipewire pipewire-pulse wireplumber dbus-run-session pactl parec; do
    command -v "$command" >/dev/null || e2e_fail "$command is not installed (scripts/deps installs it)"
done
trap 'sound_server_stop; e2e_cleanup' EXIT

wait_stream() { sound_server_wait_stream Ostinade "$1" "$2" || roads_fail "$kind: the program's stream is wrong"; }

# Types KEY once the output has rested and checks that its note is heard whole: the recording
# holds the drum's burst from its first frame.
whole_note() {
    local key=$1 name=$2 key_frame onset lost
    roads_wait_audio_frames $(($(roads_audio_frames) + ROADS_RATE / 4)) 10
    key_frame=$(roads_audio_frames)
    e2e_key "$key"
    roads_wait_audio_frames $((key_frame + ROADS_RATE * LISTEN_MS / 1000)) 10
    read -r _ onset _ lost < <("$ROADS_PYTHON" "$ROADS_SUPPORT_DIR/sound_check.py" attack "$ROADS_AUDIO" "$BURST" "$key_frame")
    roads_check '[ "$onset" -ge 0 ]' "$name: the typed note is not heard"
    roads_check '[ "$lost" = 0 ]' "$name: the first $lost frames of the note are missing"
    # How soon is for scripts/measure: under load the monitor's recording itself falls behind.
    echo "$name: heard whole, $((onset * 1000 / ROADS_RATE)) ms after the key in the recording"
}

# SDL's device ("disk") rests too, without a server.
for kind in pulseaudio pipewire disk; do
    roads_fresh_copy
    roads_settings "TUNE=none"
    # Every drum hit a burst of noise whose every frame differs, so a lost start shows.
    BURST="$E2E_PROGRAM/inst/d1-1.wav"
    for file in "$E2E_PROGRAM"/inst/d*.wav; do
        "$ROADS_PYTHON" "$ROADS_SUPPORT_DIR/sound_check.py" burst "$file" "$BURST_MS" || e2e_fail "no burst in $file"
    done
    if [ "$kind" = disk ]; then
        export SDL_AUDIODRIVER=disk
        roads_start
    else
        sound_server_start "$kind" || e2e_fail "no private $kind server"
        ROADS_AUDIO="$E2E_TMP/$kind-monitor.raw"
        sound_server_record "$ROADS_AUDIO"
        unset SDL_AUDIODRIVER
        e2e_start
    fi
    roads_wait_status "Note " 10 "$kind-before"
    # At rest from the start: the stream is there, corked, and nothing is heard.
    [ "$kind" = disk ] || wait_stream "corked native" "$REST_SECONDS"
    roads_wait_audio_frames $((ROADS_RATE / 4)) 10
    key_frame=$(roads_audio_frames)
    roads_check '[ "$(roads_probe level "$ROADS_AUDIO" 0 "$key_frame" | cut -d" " -f2,4)" = "0.000000 0.000000" ]' \
        "$kind: sound before any key"
    whole_note q "$kind: the first note"
    # Then rest again, the note played out, and wake again with the next.
    if [ "$kind" = disk ]; then
        roads_wait_audio_frames $(($(roads_audio_frames) + REST_FRAMES)) "$REST_SECONDS"
    else
        wait_stream "corked native" "$REST_SECONDS"
    fi
    whole_note w "$kind: the note after a rest"
    e2e_key Escape
    e2e_wait_exit || roads_fail "$kind: the program did not quit on Esc"
    sound_server_stop
done
echo "PASS: the program's own stream rests on PulseAudio and PipeWire, as SDL's device does, and a typed note wakes it whole"
