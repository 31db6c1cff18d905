#!/usr/bin/env bash
# The road of one key press: in an empty song, Q in the note column of the drum channel 0 writes
# C-4 at full volume into row 0, the cursor moves down to row 1, and the kick sounds at once,
# louder on the left, where channel 0 is panned.
# Usage: keypress_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" keypress

KEY_TO_SOUND_LIMIT_MS=1000  # generous: the machine is shared; scripts/measure gives the real figure
LISTEN_MS=600
LOUD=0.05

roads_fresh_copy
roads_settings "TUNE=none"
roads_start

note_x=$(roads_channel_x 0)
volume_x=$(roads_field_x 0 1)

# Before the key: the editor on an empty song, cursor on row 0 in channel 0's note field.
roads_wait_status "Note " 10 before
roads_check '[ "$(roads_row_number)" = "00" ]' "the cursor row is not row 0 at start"
roads_check '[ "$(roads_cursor_text $note_x 3 $ROADS_WHITE)" = " - " ]' "the cursor's note field is not an empty note"
roads_check '[ "$(roads_cursor_text $volume_x 2 $ROADS_YELLOW)" = "00" ]' "the cursor row's volume is not 00"
above_y=$(roads_row_y -1 0)
above_rows=$((ROADS_BAND_TOP - above_y))
roads_check '[ "$(roads_count 0 $above_y $ROADS_SCREEN_WIDTH $above_rows $ROADS_BLACK)" -eq $((ROADS_SCREEN_WIDTH * above_rows)) ]' \
    "something is drawn above the cursor row of row 0"
roads_keep_shot before

# Some recording first, all of it silent: nothing plays in an empty song.
roads_wait_audio_frames $((ROADS_RATE / 4)) 10
rate_from_frames=$(roads_audio_frames)
rate_from_ns=$(date +%s%N)
roads_check '[ "$(roads_probe level "$ROADS_AUDIO" | cut -d" " -f2,4)" = "0.000000 0.000000" ]' \
    "the empty editor is not silent before any key"

# Every frame in the file when the key goes out was mixed before the program could see it.
key_frame=$(roads_audio_frames)
e2e_key q

# Seen: row 0, now one row above the cursor, holds C-4 at volume 30; the cursor is on row 1.
roads_wait_grid_text "$note_x" 0 1 "$ROADS_ORANGE" "C-4" 10 after
roads_check '[ "$(roads_grid_text $volume_x 0 1 2 $ROADS_ORANGE)" = "30" ]' "the typed note's volume is not 30"
roads_check '[ "$(roads_grid_text 4 0 1 2 $ROADS_BLUE)" = "00" ]' "the typed row is not numbered 00"
roads_check '[ "$(roads_row_number)" = "01" ]' "the cursor did not move down to row 1"
roads_check '[ "$(roads_cursor_text $note_x 3 $ROADS_WHITE)" = " - " ]' "the new cursor row is not empty"
roads_keep_shot after

# Heard: silence up to the key, then the kick, louder on the left.
roads_wait_audio_frames $((key_frame + ROADS_RATE * LISTEN_MS / 1000)) 10
roads_probe format "$ROADS_AUDIO" >/dev/null || roads_fail "the recording does not read as stereo float"
# The driver writes at most in real time: 48000 stereo float frames a second, not twice that. On a
# loaded machine it falls behind (29297 a second under the sanitizer with 39 jobs waiting), so how
# slow it may be is for a measurement on a quiet machine, not for a test.
frames_per_second=$(( ($(roads_audio_frames) - rate_from_frames) * 1000000000 / ($(date +%s%N) - rate_from_ns) ))
roads_check '[ "$frames_per_second" -lt $((ROADS_RATE * 5 / 4)) ]' \
    "the recording grows by $frames_per_second frames a second, more than $ROADS_RATE"
read -r _ before_left _ before_right _ <<<"$(roads_probe level "$ROADS_AUDIO" 0 "$key_frame")"
roads_check '[ "$before_left $before_right" = "0.000000 0.000000" ]' "sound before the key: $before_left / $before_right"
onset=$(roads_probe onset "$ROADS_AUDIO" "$key_frame")
roads_check '[ "$onset" -ge 0 ]' "no sound after the key"
onset_ms=$((onset * 1000 / ROADS_RATE))
roads_check '[ "$onset_ms" -le $KEY_TO_SOUND_LIMIT_MS ]' "the note sounded only $onset_ms ms after the key"
start=$((key_frame + onset))
read -r _ left _ right _ <<<"$(roads_probe level "$ROADS_AUDIO" "$start" $((start + ROADS_RATE / 5)))"
echo "key to sound in the recording: $onset_ms ms (xdotool's own start included); peaks left $left, right $right"
roads_check '"$ROADS_PYTHON" -c "import sys; sys.exit(not ($left > $LOUD and $left > 1.2 * $right))"' \
    "the kick is not loud on the left (left $left, right $right)"

e2e_key Escape
roads_wait_quit
echo "PASS: keypress"
