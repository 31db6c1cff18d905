# Dropouts of a tracker playing on a private sound server: content that sounds without a break is
# played, the sink's monitor recorded, and every run of silence of 0.5 ms or more inside it counted;
# beside it what the server itself reported for that stretch. Source e2e.sh, roads.sh and
# sound_servers.sh first; a server must be running (sound_server_start).
#
#   dropouts_ostinade SECONDS       the program's pattern play of one note held over every row
#                                   (a looping tone), from a fresh program folder
#   dropouts_peer COMMAND SECONDS   milkytracker or schismtracker playing a module of one
#                                   looping note
#   dropouts_load_start / dropouts_load_stop   stress-ng --cpu 8 around loaded runs
#
# Each leaves one line in DROPOUT_RESULT: "gaps N longest_ms L server S recorded_s R wall_s W load A", where S is
# the server's own count for the same stretch (PulseAudio: the underruns its debug log reports;
# PipeWire: the cycles in which the stream's node did not finish, from pw-profiler, and the
# underflows that its PulseAudio service reports to a client at info level), and A the
# load average when the stretch began. DROPOUT_LOG holds the gaps one a line.

DROPOUT_CHECK="$ROADS_SUPPORT_DIR/sound_check.py"
DROPOUT_SETTLE_SECONDS=1      # after the sound starts, before the counted stretch
DROPOUT_TONE_SECONDS=2        # the looping tone's sample
DROPOUT_LOAD_CPUS=8
DROPOUT_SONG=Measure
DROPOUT_LOAD_PID=""
DROPOUT_PEER_PID=""
DROPOUT_PROFILER_PID=""
DROPOUT_RESULT=""
declare -A DROPOUTS

dropouts_note() { echo "dropouts: $*" >&2; }

# The servers' logs must say what the count is checked against: set before sound_server_start.
dropouts_server_logging() {
    export SOUND_SERVER_PULSE_LOG_LEVEL=debug SOUND_SERVER_PULSE_SERVICE_DEBUG="2,mod.protocol-pulse:3"
}

# The program folder of a run: the song and the instruments the measurement needs, in a fresh
# copy. KIND: sustain or rests (sound_check.py song).
dropouts_program_folder() {
    local kind=$1 file
    roads_fresh_copy
    "$ROADS_PYTHON" "$DROPOUT_CHECK" song "$E2E_PROGRAM/tunes/$DROPOUT_SONG.png" "$kind" ||
        e2e_fail "the $kind song could not be written"
    for file in "$E2E_PROGRAM"/inst/lead*.wav "$E2E_PROGRAM"/inst/accompany*.wav "$E2E_PROGRAM"/inst/bass*.wav; do
        "$ROADS_PYTHON" "$DROPOUT_CHECK" tone "$file" "$DROPOUT_TONE_SECONDS" || e2e_fail "no tone in $file"
    done
    roads_settings "TUNE=$DROPOUT_SONG"
}

dropouts_load_start() {
    command -v stress-ng >/dev/null || { dropouts_note "stress-ng is not installed"; return 1; }
    stress-ng --cpu "$DROPOUT_LOAD_CPUS" --timeout 3600s >"$E2E_TMP/stress-ng.log" 2>&1 &
    DROPOUT_LOAD_PID=$!
    sleep 2   # its workers running
}

dropouts_load_stop() {
    # stress-ng ends its workers on TERM.
    [ -n "$DROPOUT_LOAD_PID" ] && kill "$DROPOUT_LOAD_PID" 2>/dev/null && wait "$DROPOUT_LOAD_PID" 2>/dev/null
    DROPOUT_LOAD_PID=""
}

# The server's own account of the stretch: started just before it, read just after.
dropouts_server_begin() {
    DROPOUT_LOG_FROM=$(wc -l <"$SOUND_SERVER_DIR/log")
    if [ "$SOUND_SERVER_KIND" = pipewire ]; then
        mkdir -p "$E2E_TMP/profiler"
        (cd "$E2E_TMP/profiler" && exec pw-profiler -o profile.log) >/dev/null 2>"$E2E_TMP/profiler/names" &
        DROPOUT_PROFILER_PID=$!
    fi
}

dropouts_server_end() {
    if [ "$SOUND_SERVER_KIND" = pulseaudio ]; then
        tail -n +$((DROPOUT_LOG_FROM + 1)) "$SOUND_SERVER_DIR/log" | grep -c 'end of underrun'
    else
        local underflows xruns
        kill -INT "$DROPOUT_PROFILER_PID" 2>/dev/null && wait "$DROPOUT_PROFILER_PID" 2>/dev/null
        DROPOUT_PROFILER_PID=""
        underflows=$(tail -n +$((DROPOUT_LOG_FROM + 1)) "$SOUND_SERVER_DIR/log" | grep -c 'UNDERFLOW')
        xruns=$("$ROADS_PYTHON" "$DROPOUT_CHECK" missed "$E2E_TMP/profiler/profile.log" "$E2E_TMP/profiler/names")
        echo $((underflows + xruns))
    fi
}

# The counted stretch, once the sound runs: prints the line described above.
dropouts_count() {
    local seconds=$1 first last t0 t1 load server
    sleep "$DROPOUT_SETTLE_SECONDS"
    load=$(cut -d' ' -f1 /proc/loadavg)
    dropouts_server_begin
    first=$(roads_audio_frames)
    t0=$(date +%s%N)
    sleep "$seconds"
    last=$(roads_audio_frames)
    t1=$(date +%s%N)
    server=$(dropouts_server_end)
    DROPOUT_LOG="$E2E_TMP/gaps-$first.txt"
    "$ROADS_PYTHON" "$DROPOUT_CHECK" gaps "$ROADS_AUDIO" "$first" "$last" >"$DROPOUT_LOG"
    read -r _ gaps _ longest _ _ <"$DROPOUT_LOG"
    DROPOUT_RESULT="gaps $gaps longest_ms $longest server $server recorded_s $(((last - first) / ROADS_RATE))"
    DROPOUT_RESULT+=" wall_s $(((t1 - t0) / 1000000000)) load $load"
}

dropouts_record() {
    ROADS_AUDIO="$E2E_TMP/dropouts-$1-$E2E_RUNS.raw"
    sound_server_record "$ROADS_AUDIO"
}

dropouts_stop_record() {
    [ -n "$SOUND_SERVER_RECORDER" ] && kill "$SOUND_SERVER_RECORDER" 2>/dev/null && wait "$SOUND_SERVER_RECORDER" 2>/dev/null
    SOUND_SERVER_RECORDER=""
    rm -f "$ROADS_AUDIO"
}

dropouts_ostinade() {
    local seconds=$1
    DROPOUT_RESULT="gaps n/a"
    dropouts_program_folder sustain
    dropouts_record ostinade
    e2e_start
    roads_wait_status "Note " 15 >/dev/null
    e2e_key space
    roads_wait_status "Playing Pattern" 15 >/dev/null
    dropouts_wait_sound
    dropouts_count "$seconds"
    e2e_key space
    e2e_key Escape
    sleep 0.3
    e2e_key Escape
    e2e_wait_exit || dropouts_note "the program did not quit on Esc"
    dropouts_stop_record
}

# Until the recording holds sound: the player has started.
dropouts_wait_sound() {
    local deadline=$((SECONDS + 20)) from
    from=$(roads_audio_frames)
    until [ "$(roads_probe onset "$ROADS_AUDIO" "$from")" -ge 0 ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
}

dropouts_peer() {
    local command=$1 seconds=$2 module="$E2E_TMP/sustain.mod" title window tries
    DROPOUT_RESULT="gaps n/a"
    command -v "$command" >/dev/null || return 0
    "$ROADS_PYTHON" "$DROPOUT_CHECK" module "$module" || e2e_fail "the module could not be written"
    dropouts_record "$command"
    case $command in
        milkytracker) title="MilkyTracker - .*"; (cd "$E2E_TMP" && exec milkytracker "$module") >"$E2E_TMP/$command.log" 2>&1 & ;;
        schismtracker) title="Schism Tracker.*"; (cd "$E2E_TMP" && exec schismtracker --play "$module") >"$E2E_TMP/$command.log" 2>&1 & ;;
    esac
    DROPOUT_PEER_PID=$!
    e2e_wait_window "$title" 30
    window=$E2E_FOUND
    # MilkyTracker starts the song on Return; Schism plays it on its own (--play).
    for ((tries = 0; tries < 10; tries++)); do
        if [ "$command" = milkytracker ]; then
            xdotool mousemove --window "$window" 300 300 windowfocus "$window" 2>/dev/null
            sleep 0.5
            xdotool key Return
        fi
        dropouts_wait_sound && break
    done
    if [ "$tries" -ge 10 ]; then
        dropouts_note "$command: nothing was heard"
    else
        dropouts_count "$seconds"
    fi
    # KILL: a tracker may ask about its song on TERM, and nothing of theirs is kept.
    kill -KILL "$DROPOUT_PEER_PID" 2>/dev/null && wait "$DROPOUT_PEER_PID" 2>/dev/null
    DROPOUT_PEER_PID=""
    dropouts_stop_record
}

dropouts_cleanup() {
    [ -n "$DROPOUT_PEER_PID" ] && kill -KILL "$DROPOUT_PEER_PID" 2>/dev/null
    [ -n "$DROPOUT_PROFILER_PID" ] && kill "$DROPOUT_PROFILER_PID" 2>/dev/null
    dropouts_load_stop
}

# Runs one program with SDL_AUDIODRIVER set to DRIVER ("-": unset, the program's own choice).
dropouts_with_driver() {
    local driver=$1 saved=${SDL_AUDIODRIVER-unset}
    shift
    if [ "$driver" = - ]; then unset SDL_AUDIODRIVER; else export SDL_AUDIODRIVER=$driver; fi
    "$@"
    if [ "$saved" = unset ]; then unset SDL_AUDIODRIVER; else export SDL_AUDIODRIVER=$saved; fi
}

# dropouts_programs STATE SECONDS DRIVER PROGRAM_DIR...: counts each program folder (a build's
# ostinade/) in turn into DROPOUTS[STATE-I].
dropouts_programs() {
    local state=$1 seconds=$2 driver=$3 i saved_source=$E2E_SOURCE_PROGRAM
    shift 3
    local programs=("$@")
    for i in "${!programs[@]}"; do
        E2E_SOURCE_PROGRAM=${programs[i]}
        dropouts_with_driver "$driver" dropouts_ostinade "$seconds"
        DROPOUTS[$state-$i]=$DROPOUT_RESULT
        dropouts_note "$state, program $i: $DROPOUT_RESULT"
    done
    E2E_SOURCE_PROGRAM=$saved_source
}

# dropouts_path SECONDS PROGRAM_DRIVER PEER_DRIVER PROGRAM_DIR...: every count of one server into
# DROPOUTS[KEY]: idle-I and loaded-I for the I-th program folder, then loaded-milkytracker and
# loaded-schismtracker, all loaded runs under the same stress-ng.
dropouts_path() {
    local seconds=$1 program_driver=$2 peer_driver=$3 peer
    shift 3
    dropouts_programs idle "$seconds" "$program_driver" "$@"
    dropouts_load_start || return 0
    dropouts_programs loaded "$seconds" "$program_driver" "$@"
    for peer in milkytracker schismtracker; do
        dropouts_with_driver "$peer_driver" dropouts_peer "$peer" "$seconds"
        DROPOUTS[loaded-$peer]=$DROPOUT_RESULT
        dropouts_note "loaded, $peer: $DROPOUT_RESULT"
    done
    dropouts_load_stop
}
