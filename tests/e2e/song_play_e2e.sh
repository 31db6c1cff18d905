#!/usr/bin/env bash
# Song play with the debug log on: F5 writes the scratch copy of the demo song, starts the
# generated song (logged with its seed, shown in the Player Stats at the panel's right edge) and
# logs the end of every pass; Esc stops, Esc again quits with exit code 0, and the log is whole.
# Usage: song_play_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" song_play

LOUD=0.05
FIRST_PASS_SECONDS=20   # a pass of 64 rows at tempo 85 to 105 takes about 5 s
STATS_RIGHT=798         # the Player Stats end at this x
GLYPH_WIDTH=8
STATS_LINE_ROWS=12      # the seed line lies 12 pixels above the next one

roads_fresh_copy
roads_settings "DEBUG=1"
roads_start
roads_wait_status "Note " 10 editing
log="$E2E_PROGRAM/debug.txt"
roads_check '[ -f "$log" ]' "DEBUG=1 wrote no debug.txt"
roads_check '[ ! -e "$E2E_PROGRAM/tunes/_Play.png" ]' "a scratch copy exists before any song play"

play_frame=$(roads_audio_frames)
e2e_key F5
roads_wait_status "Playing Song" 10 playing
roads_wait_log "Playing  Temp - " 10
seed=$(tr -d '\r' <"$log" | sed -n 's/^ *[0-9]* :> Playing  Temp - \(-\{0,1\}[0-9][0-9]*\)$/\1/p' | head -n 1)
roads_check '[ -n "$seed" ]' "the song start's log line is not 'Playing  Temp - SEED'"
roads_check '[ -f "$E2E_PROGRAM/tunes/_Play.png" ]' "song play wrote no tunes/_Play.png"

# The Player Stats, right-aligned at the panel's right edge, show the logged seed.
stats_text="Player Stats"
seed_text="Seed $seed"
roads_wait_text $((STATS_RIGHT - GLYPH_WIDTH * ${#stats_text})) 12 "$ROADS_WHITE" "$stats_text" 10 stats
roads_check '[ "$(roads_text $((STATS_RIGHT - GLYPH_WIDTH * ${#seed_text})) 28 ${#seed_text} $ROADS_WHITE $STATS_LINE_ROWS)" = "$seed_text" ]' \
    "the Player Stats do not show '$seed_text'"
roads_check '[ "$(roads_count 700 12 99 73 $ROADS_PANEL)" -lt $((99 * 73)) ]' "the panel's right edge shows only background"
roads_keep_shot playing

roads_wait_log "New Pattern : " "$FIRST_PASS_SECONDS"
roads_shot after_pass
roads_check '[ "$(roads_status_text 12)" = "Playing Song" ]' "the song stopped by itself at the end of a pass"

e2e_key Escape
roads_wait_status "Note " 10 stopped
stop_frame=$(roads_audio_frames)
stats_left=$(roads_count 700 12 99 73 $ROADS_PANEL)
roads_check '[ "$stats_left" -eq $((99 * 73)) ]' "the Player Stats are still shown after the stop"
e2e_key Escape
roads_wait_quit

# The log is complete: every line in the log's form, the last one ended by CR LF too.
roads_check '[ "$(tail -c 2 "$log" | od -An -c | tr -d " ")" = "\r\n" ]' "the last log line does not end with CR LF"
bad_lines=$(tr -d '\r' <"$log" | grep -cvE '^( {7}[0-9]| {6}[0-9]{2}| {5}[0-9]{3}) :> ')
roads_check '[ "$bad_lines" -eq 0 ]' "$bad_lines log lines are not 'SECONDS :> MESSAGE'"
crlf_lines=$(grep -c $'\r$' "$log")
roads_check '[ "$crlf_lines" -eq "$(wc -l <"$log")" ]' "not every log line ends with CR LF"
grep -q '^ *[0-9]* :> New Pattern : 0'$'\r''$' "$log" || roads_fail "the first pass end is not logged as 'New Pattern : 0'"

# The scratch copy holds the song as it was started.
roads_png "$E2E_PROGRAM/tunes/Temp.png" --nonzero >"$E2E_TMP/song.values" || roads_fail "Temp.png does not decode"
roads_png "$E2E_PROGRAM/tunes/_Play.png" --nonzero >"$E2E_TMP/play.values" || roads_fail "_Play.png does not decode"
roads_check 'cmp -s "$E2E_TMP/song.values" "$E2E_TMP/play.values"' "tunes/_Play.png does not hold the demo song's values"

# Heard while the song played.
roads_probe format "$ROADS_AUDIO" >/dev/null || roads_fail "the recording is not 48 kHz stereo float"
read -r _ left _ right _ <<<"$(roads_probe level "$ROADS_AUDIO" "$play_frame" "$stop_frame")"
echo "song seed $seed; peaks while playing: left $left, right $right"
roads_check '"$ROADS_PYTHON" -c "import sys; sys.exit(not max($left, $right) > $LOUD)"' \
    "nothing was heard while the song played (peaks $left / $right)"
echo "PASS: song play"
