#!/usr/bin/env bash
# The program outlives its sound server. Started on a frozen server (PulseAudio, PipeWire: every
# process stopped, as a deadlocked server looks) or on a PulseAudio without a sink, it shows its
# first frame and runs on SDL's device, never through SDL's own driver for the server that failed.
# When its server is killed, the editor goes on; when the server is started again, the stream
# finds it and the next typed note is heard.
# Usage: sound_server_loss_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
source "$(dirname "$0")/support/sound_servers.sh"
roads_init "${1:?program folder}" "${2:?build folder}" sound_server_loss

NOTE_X=48          # channel 0's note field
WAIT_SECONDS=20    # for the first frame, a stream, a note: far past any of them on a loaded machine
LISTEN_MS=600

for command in pulseaudio pipewire pipewire-pulse wireplumber dbus-run-session pactl parec; do
    command -v "$command" >/dev/null || e2e_fail "$command is not installed (scripts/deps installs it)"
done
trap 'sound_server_thaw 2>/dev/null; sound_server_stop; e2e_cleanup' EXIT

start_program() {
    roads_fresh_copy
    roads_settings "TUNE=none"
    unset SDL_AUDIODRIVER
    e2e_start
    roads_wait_status "Note " "$WAIT_SECONDS" "$1-first-frame"
}

said() { grep -q "$1" "$E2E_LOG"; }

# Types KEY and checks that it is heard on the sink's monitor, recorded from now on into FILE.
heard() {
    local key=$1 name=$2 key_frame onset
    ROADS_AUDIO="$E2E_TMP/$name.raw"
    sound_server_record "$ROADS_AUDIO"
    roads_wait_audio_frames $((ROADS_RATE / 4)) "$WAIT_SECONDS"
    key_frame=$(roads_audio_frames)
    e2e_key "$key"
    roads_wait_audio_frames $((key_frame + ROADS_RATE * LISTEN_MS / 1000)) "$WAIT_SECONDS"
    onset=$(roads_probe onset "$ROADS_AUDIO" "$key_frame")
    roads_check '[ "$onset" -ge 0 ]' "$name: the typed note is not heard"
}

for kind in pulseaudio pipewire sinkless; do
    sound_server_start "$kind" || e2e_fail "no private $kind server"
    [ "$kind" = sinkless ] || sound_server_freeze
    start_program "$kind"
    roads_check 'said "SDL.s audio device opened"' "$kind: not on SDL's device: $(cat "$E2E_LOG")"
    roads_check '! said "driver pulseaudio\|driver pipewire"' "$kind: the failed server was handed to SDL"
    e2e_key q
    roads_wait_grid_text $NOTE_X 0 1 "$ROADS_ORANGE" "C-4" "$WAIT_SECONDS" "$kind-typed"
    e2e_key Escape
    roads_wait_quit
    sound_server_thaw
    sound_server_stop
done

for kind in pulseaudio pipewire; do
    sound_server_start "$kind" || e2e_fail "no private $kind server"
    start_program "$kind-restarted"
    sound_server_wait_stream Ostinade "corked native" "$WAIT_SECONDS" || roads_fail "$kind: no stream of its own"
    heard q "$kind-before"
    sound_server_stop
    roads_wait 'said "lost its server"' "$WAIT_SECONDS" "$kind: the stream did not see its server go"
    # The editor goes on without a server.
    e2e_key w
    roads_wait_grid_text $NOTE_X 1 2 "$ROADS_ORANGE" "D-4" "$WAIT_SECONDS" "$kind-without-server"
    sound_server_start_again || e2e_fail "$kind did not start again"
    roads_wait 'said "found its server again"' "$WAIT_SECONDS" "$kind: the stream did not find its server again"
    heard e "$kind-after"
    e2e_key Escape
    roads_wait_quit
    sound_server_stop
done
echo "PASS: frozen and sinkless servers leave the program running; a restarted server is found again"
