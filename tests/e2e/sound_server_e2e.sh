#!/usr/bin/env bash
# Through a desktop sound server, as a user hears the program: on a private PulseAudio and on a
# private PipeWire, the program left to choose its output speaks to the server with a stream of its
# own (on PipeWire its native one), which rests while nothing sounds, is heard when Q types a
# note, and rests again a little after the note has died away.
# Usage: sound_server_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
source "$(dirname "$0")/support/sound_servers.sh"
roads_init "${1:?program folder}" "${2:?build folder}" sound_server

REST_SECONDS=10             # the note, its second of silence, and a loaded machine
LISTEN_MS=600

for command in pulseaudio pipewire pipewire-pulse wireplumber dbus-run-session pactl parec; do
    command -v "$command" >/dev/null || e2e_fail "$command is not installed (scripts/deps installs it)"
done
trap 'sound_server_stop; e2e_cleanup' EXIT

wait_stream() { sound_server_wait_stream Ostinade "$1" "$2" || roads_fail "$kind: the program's stream is wrong"; }

for kind in pulseaudio pipewire; do
    sound_server_start "$kind" || e2e_fail "no private $kind server"
    roads_fresh_copy
    roads_settings "TUNE=none"
    ROADS_AUDIO="$E2E_TMP/$kind-monitor.raw"
    sound_server_record "$ROADS_AUDIO"
    unset SDL_AUDIODRIVER
    e2e_start
    roads_wait_status "Note " 10 "$kind-before"
    # At rest from the start: the stream is there, corked, and nothing is heard.
    wait_stream "corked native" "$REST_SECONDS"
    roads_wait_audio_frames $((ROADS_RATE / 4)) 10
    key_frame=$(roads_audio_frames)
    roads_check '[ "$(roads_probe level "$ROADS_AUDIO" 0 "$key_frame" | cut -d" " -f2,4)" = "0.000000 0.000000" ]' \
        "$kind: sound before any key"
    e2e_key q
    roads_wait_audio_frames $((key_frame + ROADS_RATE * LISTEN_MS / 1000)) 10
    onset=$(roads_probe onset "$ROADS_AUDIO" "$key_frame")
    # How soon is for scripts/measure: under load the monitor's recording itself falls behind.
    roads_check '[ "$onset" -ge 0 ]' "$kind: the typed note is not heard"
    echo "$kind: heard $((onset * 1000 / ROADS_RATE)) ms after the key in the recording"
    # Then rest again, the note played out.
    wait_stream "corked native" "$REST_SECONDS"
    e2e_key Escape
    e2e_wait_exit || roads_fail "$kind: the program did not quit on Esc"
    sound_server_stop
done
echo "PASS: on PulseAudio and PipeWire the program's own stream rests, and a typed note is heard"
