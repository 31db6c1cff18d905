# A note that wakes a resting stream, measured on a private sound server's monitor: is its attack
# heard whole, and does it sound at the same delay as a note in a running stream? Source e2e.sh,
# roads.sh, sound_servers.sh and dropouts.sh first; a server must be running and STOPWATCH be
# built (tests/e2e/support/stopwatch.c).
#
#   wake_keys PAIRS       Q on the drum channel, PAIRS times after 1.5 s of silence (the stream
#                         rests after one) and each time again 0.1 s after that note ended (the
#                         stream still runs); WAKE_KEYS := "rested_ms R running_ms S diff_ms D
#                         lost_max L lost_notes N notes K" (medians of key to sound; frames of the
#                         sample's start missing, the most and in how many rested notes)
#   wake_pattern PASSES   pattern play of running notes and notes after a rest (sound_check.py's
#                         "rests" song), PASSES times over the pattern; WAKE_PATTERN := "shift_ms
#                         S rested N running M row_ms R spread_ms P lost_max L lost_notes K
#                         running_lost_max J": how far the notes after a rest sound from the row
#                         clock that the running notes keep (+ late, - early)
#
# The first drum hit of every kit is replaced by sound_check.py's burst: noise loud from its first
# frame, so where the recording of a note begins shows how much of the sample was lost.

WAKE_BURST_MS=150
WAKE_REST_MS=1500       # silence before a key that meets a resting stream
WAKE_RUNNING_MS=100     # silence before a key that meets a running one
WAKE_LISTEN_MS=400
WAKE_ROW_MS=84          # a row at the start tempo 95: 8000 div 95 ms
WAKE_PATTERN_ROWS=64
WAKE_KEYS=""
WAKE_PATTERN=""

# A fresh program folder with the burst as every kit's first hit; KIND as dropouts_program_folder.
wake_program_folder() {
    local file
    dropouts_program_folder "$1"
    for file in "$E2E_PROGRAM"/inst/d*-1.wav; do
        "$ROADS_PYTHON" "$DROPOUT_CHECK" burst "$file" "$WAKE_BURST_MS" || e2e_fail "no burst in $file"
    done
    WAKE_SAMPLE="$E2E_PROGRAM/inst/d1-1.wav"
}

# Until the recording's last MS milliseconds are silent; 1 when they never are.
wake_wait_silence() {
    local ms=$1 frames deadline=$((SECONDS + 10)) quiet=$((ROADS_RATE * $1 / 1000)) l r
    while :; do
        frames=$(roads_audio_frames)
        if [ "$frames" -gt "$quiet" ]; then
            read -r _ l _ r _ <<<"$(roads_probe level "$ROADS_AUDIO" $((frames - quiet)) "$frames")"
            [ "$l $r" = "0.000000 0.000000" ] && return 0
        fi
        [ $SECONDS -lt $deadline ] || { dropouts_note "the recording did not fall silent for $ms ms"; return 1; }
        sleep 0.02
    done
}

# Q pressed right after the recording grew; prints "STATE ONSET_FRAMES LOST_FRAMES".
wake_key() {
    local state=$1 bytes key_frame
    bytes=$("$STOPWATCH" key-on-buffer "$ROADS_AUDIO" q 2000)
    [ "$bytes" = timeout ] && e2e_fail "the recording stopped growing"
    key_frame=$((bytes / ROADS_FRAME_BYTES))
    roads_wait_audio_frames $((key_frame + ROADS_RATE * WAKE_LISTEN_MS / 1000)) 10
    echo "$state $("$ROADS_PYTHON" "$DROPOUT_CHECK" attack "$ROADS_AUDIO" "$WAKE_SAMPLE" "$key_frame" |
        awk '{print $2, $4}')"
}

wake_keys() {
    local pairs=$1 i notes="$E2E_TMP/wake-keys.txt"
    wake_program_folder sustain
    roads_settings "TUNE=none"
    ROADS_AUDIO="$E2E_TMP/wake-keys-$E2E_RUNS.raw"
    sound_server_record "$ROADS_AUDIO"
    e2e_start
    roads_wait_status "Note " 15 >/dev/null
    : >"$notes"
    for ((i = 0; i < pairs; i++)); do
        wake_wait_silence "$WAKE_REST_MS" || break
        wake_key rested >>"$notes"
        wake_wait_silence "$WAKE_RUNNING_MS" || break
        wake_key running >>"$notes"
    done
    e2e_key Escape
    e2e_wait_exit || dropouts_note "the program did not quit on Esc"
    WAKE_KEYS=$("$ROADS_PYTHON" "$DROPOUT_CHECK" keys "$notes")
    dropouts_stop_record
}

wake_pattern() {
    local passes=$1 first
    wake_program_folder rests
    ROADS_AUDIO="$E2E_TMP/wake-pattern-$E2E_RUNS.raw"
    sound_server_record "$ROADS_AUDIO"
    e2e_start
    roads_wait_status "Note " 15 >/dev/null
    if ! wake_wait_silence "$WAKE_REST_MS"; then
        WAKE_PATTERN="rests none"
        e2e_key Escape
        e2e_wait_exit || dropouts_note "the program did not quit on Esc"
        dropouts_stop_record
        return 0
    fi
    first=$(roads_audio_frames)
    e2e_key space
    roads_wait_status "Playing Pattern" 15 >/dev/null
    sleep "$((passes * WAKE_PATTERN_ROWS * WAKE_ROW_MS / 1000 + 1))"
    e2e_key space
    e2e_key Escape
    sleep 0.3
    e2e_key Escape
    e2e_wait_exit || dropouts_note "the program did not quit on Esc"
    WAKE_PATTERN=$("$ROADS_PYTHON" "$DROPOUT_CHECK" rests "$ROADS_AUDIO" "$WAKE_SAMPLE" "$WAKE_ROW_MS" "$first")
    dropouts_stop_record
}
