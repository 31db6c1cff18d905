# A private desktop sound server for a run: PulseAudio, or PipeWire with wireplumber and its
# PulseAudio service, each in a runtime folder of its own (so programs started afterwards find it
# there) with the null sink "nullout" as the default output. Source e2e.sh first.
#
#   sound_server_start pulseaudio|pipewire|sinkless [DIR]   starts it (its files in DIR,
#                                   default under E2E_TMP) and exports XDG_RUNTIME_DIR; 1 with a
#                                   reason on stderr when it does not come up. "sinkless" is a
#                                   PulseAudio with no sink at all.
#   sound_server_stop               ends it and every helper it started
#   sound_server_freeze / sound_server_thaw   stops and continues all its processes (SIGSTOP,
#                                   SIGCONT), as a deadlocked server looks to its clients
#   sound_server_start_again        starts the kind last started again, in the same folder
#   sound_server_record FILE        records the sink's monitor into FILE as the disk driver
#                                   writes (stereo float at ROADS_RATE); its pid is
#                                   SOUND_SERVER_RECORDER
#   sound_server_wait_stream NAME STATE SECONDS   waits until sound_server_stream_of NAME says
#                                   STATE ("corked native", ...); 1 with what it says after SECONDS
#   sound_server_stream_of NAME     the PulseAudio view of the application NAME's stream:
#                                   "corked" or "running", then its client API ("pipewire-pulse"
#                                   when it came through PipeWire's PulseAudio service, else
#                                   "native"); nothing when it has none

SOUND_SERVER_PACKAGES=(pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus)
SOUND_SERVER_TIMEOUT=15     # seconds for a server to answer
SOUND_SERVER_RATE=48000
SOUND_SERVER_MONITOR_MS=2   # parec's fragment: where a moment falls in the recording is known to this
SOUND_SERVER_PULSE_LOG_LEVEL=${SOUND_SERVER_PULSE_LOG_LEVEL:-notice}  # "debug" logs each stream's underruns
SOUND_SERVER_PULSE_SERVICE_DEBUG=${SOUND_SERVER_PULSE_SERVICE_DEBUG:-2}  # PIPEWIRE_DEBUG of PipeWire's PulseAudio service
SOUND_SERVER_PID=""
SOUND_SERVER_RECORDER=""
SOUND_SERVER_KIND=""
SOUND_SERVER_DIR=""

sound_server_start() {
    local kind=${1:?sound_server_start pulseaudio|pipewire|sinkless} dir=${2:-$E2E_TMP/server-$1} deadline
    SOUND_SERVER_KIND=$kind
    SOUND_SERVER_DIR=$dir
    mkdir -p "$dir/runtime" "$dir/home"
    chmod 700 "$dir/runtime"
    export XDG_RUNTIME_DIR="$dir/runtime"
    if [ "$kind" = sinkless ]; then
        printf '%s\n' "load-module module-native-protocol-unix" >"$dir/default.pa"
    elif [ "$kind" = pulseaudio ]; then
        printf '%s\n' "load-module module-native-protocol-unix" \
            "load-module module-null-sink sink_name=nullout rate=$SOUND_SERVER_RATE" "set-default-sink nullout" \
            >"$dir/default.pa"
    fi
    if [ "$kind" != pipewire ]; then
        HOME="$dir/home" setsid pulseaudio -n -F "$dir/default.pa" --exit-idle-time=-1 --daemonize=no \
            --log-target=stderr --log-level="$SOUND_SERVER_PULSE_LOG_LEVEL" --log-time=1 \
            >"$dir/log" 2>&1 &
    else
        HOME="$dir/home" setsid dbus-run-session -- sh -c 'pipewire & sleep 0.5; wireplumber & PIPEWIRE_DEBUG=$0 pipewire-pulse & wait' \
            "$SOUND_SERVER_PULSE_SERVICE_DEBUG" \
            >"$dir/log" 2>&1 &
    fi
    SOUND_SERVER_PID=$!
    deadline=$((SECONDS + SOUND_SERVER_TIMEOUT))
    until pactl info >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || { echo "$kind did not answer: $(tail -n 3 "$dir/log")" >&2; return 1; }
        sleep 0.1
    done
    [ "$kind" = sinkless ] && return 0
    # Under load PipeWire's PulseAudio service can answer before the daemon has loaded the factory
    # that makes nodes, and a sink asked for then is "Not supported": ask until it is made.
    if [ "$kind" = pipewire ]; then
        local failure
        until failure=$(pactl load-module module-null-sink sink_name=nullout rate=$SOUND_SERVER_RATE 2>&1 >/dev/null); do
            [ $SECONDS -lt $deadline ] || { echo "no null sink on $kind: $failure" >&2; return 1; }
            sleep 0.2
        done
        pactl set-default-sink nullout || { echo "nullout cannot be the default sink on $kind" >&2; return 1; }
    fi
    # The sink must be the default before any program opens its stream.
    until [ "$(pactl get-default-sink 2>/dev/null)" = nullout ]; do
        [ $SECONDS -lt $deadline ] || { echo "nullout is not the default sink on $kind" >&2; return 1; }
        sleep 0.1
    done
}

sound_server_stop() {
    [ -n "$SOUND_SERVER_RECORDER" ] && kill "$SOUND_SERVER_RECORDER" 2>/dev/null && wait "$SOUND_SERVER_RECORDER" 2>/dev/null
    SOUND_SERVER_RECORDER=""
    # The server and its helpers share the process group that setsid gave them.
    [ -n "$SOUND_SERVER_PID" ] && kill -- "-$SOUND_SERVER_PID" 2>/dev/null && wait "$SOUND_SERVER_PID" 2>/dev/null
    SOUND_SERVER_PID=""
}

sound_server_signal() {
    [ -n "$SOUND_SERVER_PID" ] && kill "-$1" -- "-$SOUND_SERVER_PID"
}
sound_server_freeze() { sound_server_signal STOP; }
sound_server_thaw() { sound_server_signal CONT; }

sound_server_start_again() { sound_server_start "$SOUND_SERVER_KIND" "$SOUND_SERVER_DIR"; }

sound_server_record() {
    parec -d nullout.monitor --raw --format=float32le --rate=$SOUND_SERVER_RATE --channels=2 \
        --latency-msec=$SOUND_SERVER_MONITOR_MS "${1:?sound_server_record FILE}" &
    SOUND_SERVER_RECORDER=$!
}

sound_server_stream_of() {
    LC_ALL=C pactl list sink-inputs 2>/dev/null | awk -v name="$1" '
        /^Sink Input #/ { if (mine) exit; corked = ""; api = "native"; mine = 0 }
        /^\tCorked: yes/ { corked = "corked" }
        /^\tCorked: no/ { corked = "running" }
        /client\.api = "pipewire-pulse"/ { api = "pipewire-pulse" }
        $0 ~ "application\\.name = \"" name "\"" { mine = 1 }
        END { if (mine) print corked, api }'
}

sound_server_wait_stream() {
    local name=$1 wanted=$2 deadline=$((SECONDS + $3))
    until [ "$(sound_server_stream_of "$name")" = "$wanted" ]; do
        [ $SECONDS -lt $deadline ] || { echo "the stream is not \"$wanted\" but \"$(sound_server_stream_of "$name")\"" >&2; return 1; }
        sleep 0.1
    done
}
