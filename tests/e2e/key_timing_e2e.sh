#!/usr/bin/env bash
# Keys act as typed, even when a fast hand or a stalled frame puts several key events into one
# frame: xdotool sends each sequence below with no delay between its events. A note key pressed
# just before Ctrl stays a note (no cut, no paste) and is in the song that the Ctrl+S after it
# saves, Ctrl+S and Alt+F4 tapped within a frame still work, a Shift or Ctrl let go just before a
# key no longer applies to it, the editor's letters typed during playback act after the stop, one
# row each in the order typed, and L with 2 enters 14 twice. Checked in the saved song's values
# and on the screen.
# Usage: key_timing_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" key_timing

NOTE_X=$(roads_channel_x 0)  # channel 0's note field

saves() { grep -c "   Saved tunes/mine.png" "$E2E_PROGRAM/debug.txt" 2>/dev/null || true; }

wait_saves() {
    roads_wait '[ "$(saves)" -ge '"$1"' ]' 10 "save number $1 was not logged"
    roads_check '[ "$(saves)" -eq '"$1"' ]' "more saves than $1 were logged"
}

# The song's nonzero values as "index value" lines, without the count line.
song_values() {
    roads_png "$E2E_PROGRAM/tunes/mine.png" --nonzero | grep -v '^count'
}

cursor_row_is() {
    roads_shot cursor
    [ "$(roads_row_number)" = "$1" ]
}

file_label_shows_mine() {
    roads_wait_text $ROADS_FILE_LABEL_X $ROADS_FILE_LABEL_Y "$ROADS_LABEL" "File : mine " 5 name
}

roads_fresh_copy
roads_settings "TUNE=mine" "DEBUG=1"
roads_start
roads_wait_status "Note " 10 editing

# Rows 0 and 1 of channel 0: C-4 and D-4; the cursor goes on to row 2.
roads_type_c4_d4 $NOTE_X
TYPED="0 13
1 30
8 15
9 30"

# X, then Ctrl down before X is let go, then S: a save, not a cut, and X, typed first, is D-3 in
# row 2 of the saved song.
e2e_fast keydown x keydown ctrl keyup x key s keyup ctrl
wait_saves 1
values=$(song_values)
TYPED="$TYPED
16 3
17 30"
roads_check '[ "$values" = "$TYPED" ]' \
    "the save after X and Ctrl+S holds $(echo $values), not the typed notes with X (a cut? the note after the save?)"
roads_wait_grid_text $NOTE_X 2 3 "$ROADS_ORANGE" "D-3" 10 x-note
roads_check 'cursor_row_is 03' "X did not move the cursor to row 3"

# The same with V: a note, not a paste of the empty clipboard over the channel.
e2e_fast keydown v keydown ctrl keyup v key s keyup ctrl
wait_saves 2
values=$(song_values)
TYPED="$TYPED
24 6
25 30"
roads_check '[ "$values" = "$TYPED" ]' \
    "the save after V and Ctrl+S holds $(echo $values), not the typed notes with V (a paste?)"
roads_wait_grid_text $NOTE_X 3 4 "$ROADS_ORANGE" "F-3" 10 v-note

# Shift held (Shift+Down moves 8 rows), then Shift let go and Down pressed within a frame: 1 row.
xdotool keydown shift
e2e_key Down
roads_wait 'cursor_row_is 12' 10 "Shift+Down did not move the cursor from row 4 to row 12"
e2e_fast keyup shift keydown Down keyup Down
roads_wait 'cursor_row_is 13' 10 "Down after Shift was let go did not move one row to 13"

# Ctrl held (Ctrl+Down moves 4 rows), then Ctrl let go and N pressed within a frame: the note
# A-4 (10), not New.
xdotool keydown ctrl
e2e_key Down
roads_wait 'cursor_row_is 17' 10 "Ctrl+Down did not move the cursor from row 13 to row 17"
e2e_fast keyup ctrl key n
roads_wait_grid_text $NOTE_X 17 18 "$ROADS_ORANGE" "A-4" 10 n-note
file_label_shows_mine

# 2 and its alternative L within a frame: 14 (C#4) in rows 18 and 19.
# Rows are read relative to the cursor, so the cursor must have reached row 20 first: with
# only the first 14 entered, row 18 stands where row 19 is looked for.
e2e_fast key 2 key l
roads_wait 'cursor_row_is 20' 10 "2 and L did not move the cursor two rows to 20"
roads_wait_grid_text $NOTE_X 19 20 "$ROADS_ORANGE" "C#4" 10 two-and-l
roads_check '[ "$(roads_grid_text $NOTE_X 18 20 3 $ROADS_ORANGE)" = "C#4" ]' "row 18 does not hold C#4"

# Ctrl+S tapped within a frame saves it all.
e2e_fast keydown ctrl key s keyup ctrl
wait_saves 3
TYPED="$TYPED
136 10
137 30
144 14
145 30
152 14
153 30"
values=$(song_values)
roads_check '[ "$values" = "$TYPED" ]' "the song saved by a fast Ctrl+S holds $(echo $values)"

# Channel 1, then the command letters typed during pattern play, and a Ctrl held afterwards: no
# command runs; after the stop the letters are notes, one row each, in the order typed.
# Right drops the keys pending with it, so each key waits until the one before it is seen.
for column in "Volume " "Effect " "Note "; do
    e2e_key Right
    roads_wait_status "$column" 10 right
done
e2e_key space
roads_wait_status "Playing Pattern" 10 playing
e2e_key s x c v n w o l
e2e_hold ctrl 0.3
e2e_key space
roads_wait_status "Note " 10 stopped
file_label_shows_mine
roads_check '[ "$(saves)" -eq 3 ]' "a letter typed during playback saved the song"
e2e_key ctrl+s
wait_saves 4
values=$(song_values)
roads_check '[ "$(echo "$values" | awk '"'"'$1 < 512'"'"')" = "$TYPED" ]' "channel 0 changed during playback"
# Channel 1's cells from the row of the first letter on (the rows wrap at 64), then how many values
# the channel holds in all.
channel1=$(echo "$values" | awk '
    $1 >= 512 { all++ }
    $1 >= 512 && $1 % 8 == 0 { note[($1 - 512) / 8] = $2; if ($2 == 2) start = ($1 - 512) / 8 }
    $1 >= 512 && $1 % 8 == 1 { volume[($1 - 513) / 8] = $2 }
    END { for (k = 0; k < 8; k++) { row = (start + k) % 64; printf "%s/%s ", note[row], volume[row] } print all }')
roads_check '[ "$channel1" = "2/30 3/30 5/30 6/30 10/30 15/30 27/30 14/30 16" ]' \
    "the letters typed during playback did not leave S X C V N W O L as notes in eight rows in a row in channel 1: $channel1"

# Alt+F4 tapped within a frame quits.
e2e_fast keydown alt keydown F4 keyup F4 keyup alt
roads_wait_quit
echo "PASS: key timing"
