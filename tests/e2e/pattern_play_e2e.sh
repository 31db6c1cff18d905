#!/usr/bin/env bash
# Pattern play: with the demo song, Space loops pattern 0 from the cursor row; the status bar
# says so, the cursor row follows the played row and the song is heard. Space stops (silence
# follows), and Esc, with nothing playing, quits with exit code 0.
# Usage: pattern_play_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" pattern_play

LOUD=0.05
STOP_RAMP_MS=250     # a stopped voice has long faded out by then
QUIET_MS=300         # listened to after that

roads_fresh_copy
roads_start
roads_wait_status "Note " 10 editing
roads_check '[ "$(roads_row_number)" = "00" ]' "the cursor row is not row 0 at start"
roads_wait_audio_frames $((ROADS_RATE / 4)) 10

play_frame=$(roads_audio_frames)
e2e_key space
roads_wait_status "Playing Pattern" 10 playing
roads_keep_shot playing

# The cursor row follows the played row: its number changes, and the grid scrolls with it.
first_row=""
first_shot=""
deadline=$(e2e_deadline 10)
while :; do
    roads_shot follow
    row=$(roads_row_number)
    if [[ "$row" =~ ^[0-9][0-9]$ ]]; then
        if [ -z "$first_row" ]; then
            first_row=$row
            first_shot="$E2E_TMP/follow-first.ppm"
            cp "$ROADS_SHOT" "$first_shot"
        elif [ "$row" != "$first_row" ]; then
            break
        fi
    fi
    [ $SECONDS -lt $deadline ] || roads_fail "the cursor row stayed at '$first_row' (read '$row') while playing"
    sleep "$E2E_POLL_SECONDS"
done
grid_changes=$(roads_diff "$first_shot" "$ROADS_SHOT" 0 $ROADS_PANEL_HEIGHT $ROADS_SCREEN_WIDTH $((ROADS_STATUS_Y - ROADS_PANEL_HEIGHT)))
echo "cursor row followed the playback from $first_row to $row; $grid_changes grid pixels changed"
roads_check '[ "$grid_changes" -gt 0 ]' "the grid did not scroll while the cursor row moved"
roads_check '[ "$(roads_status_text 15)" = "Playing Pattern" ]' "the status bar stopped saying Playing Pattern"

e2e_key space
roads_wait_status "Note " 10 stopped
stop_frame=$(roads_audio_frames)
roads_keep_shot stopped

# Heard while playing, silent once stopped.
quiet_from=$((stop_frame + ROADS_RATE * STOP_RAMP_MS / 1000))
quiet_to=$((quiet_from + ROADS_RATE * QUIET_MS / 1000))
roads_wait_audio_frames "$quiet_to" 10
roads_probe format "$ROADS_AUDIO" >/dev/null || roads_fail "the recording is not 48 kHz stereo float"
read -r _ left _ right _ <<<"$(roads_probe level "$ROADS_AUDIO" "$play_frame" "$stop_frame")"
echo "while playing: peaks left $left, right $right"
roads_check '"$ROADS_PYTHON" -c "import sys; sys.exit(not max($left, $right) > $LOUD)"' \
    "nothing was heard while the pattern played (peaks $left / $right)"
read -r _ left _ right _ <<<"$(roads_probe level "$ROADS_AUDIO" "$quiet_from" "$quiet_to")"
roads_check '[ "$left $right" = "0.000000 0.000000" ]' "sound went on after Space stopped the pattern ($left / $right)"

e2e_key Escape
roads_wait_quit
echo "PASS: pattern play"
