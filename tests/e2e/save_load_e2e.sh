#!/usr/bin/env bash
# The road of a save, and back: notes typed into the empty song "mine" are written by Ctrl+S to
# tunes/mine.png as the song picture's blue values; Ctrl+A saves them under a name typed into
# the save dialog; Ctrl+N empties the song and Ctrl+L loads it back through the open dialog. A
# click on the File label shows the message box; once it is dismissed the program window takes
# keys again.
# Usage: save_load_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" save_load

SAVED_NAME=Brick          # no descenders: the File label's hover box ends above them
FILE_LABEL_X=$ROADS_FILE_LABEL_X
FILE_LABEL_Y=$ROADS_FILE_LABEL_Y
FILE_LABEL_CLICK_X=60
FILE_LABEL_CLICK_Y=12

# The typed cells as song indexes (pattern 0: channel * 512 + row * 8 + column) and values.
EXPECTED_VALUES="0 13
1 30
8 15
9 30
528 17
529 30
count 6"

roads_fresh_copy
roads_settings "TUNE=mine" "DEBUG=1"
tunes="$E2E_PROGRAM/tunes"
roads_start
roads_wait_status "Note " 10 editing
roads_wait_text $FILE_LABEL_X $FILE_LABEL_Y $ROADS_LABEL "File : mine " 5 name
roads_check '[ ! -e "$tunes/mine.png" ]' "tunes/mine.png exists before any save"

file_label_is() {
    roads_wait_text $FILE_LABEL_X $FILE_LABEL_Y "$ROADS_LABEL" "File : $1 " 10 "name-$1"
}

# The typed notes as the grid shows them with the cursor on row 3 of channel 1: channel 0's
# filled cells blue, channel 1's orange.
notes_shown() {
    roads_shot grid
    [ "$(roads_grid_text $(roads_field_x 0 0) 0 3 3 $ROADS_BLUE)" = "C-4" ] &&
        [ "$(roads_grid_text $(roads_field_x 0 1) 0 3 2 $ROADS_BLUE)" = "30" ] &&
        [ "$(roads_grid_text $(roads_field_x 0 0) 1 3 3 $ROADS_BLUE)" = "D-4" ] &&
        [ "$(roads_grid_text $(roads_field_x 0 1) 1 3 2 $ROADS_BLUE)" = "30" ] &&
        [ "$(roads_grid_text $(roads_field_x 1 0) 2 3 3 $ROADS_ORANGE)" = "E-4" ] &&
        [ "$(roads_grid_text $(roads_field_x 1 1) 2 3 2 $ROADS_ORANGE)" = "30" ]
}

# Q and W into rows 0 and 1 of channel 0, then a click on channel 1's note field of the cursor
# row (row 2) and E there.
roads_type_c4_d4 "$(roads_channel_x 0)"
e2e_click $(($(roads_channel_x 1) + ROADS_COLUMN_PITCH / 2)) $((ROADS_CURSOR_Y + ROADS_ROW_PITCH / 2))
cursor_in_channel_1() {
    roads_shot clicked
    [ "$(roads_cursor_text $(roads_channel_x 1) 3 $ROADS_WHITE)" = " - " ] && [ "$(roads_row_number)" = "02" ]
}
roads_wait cursor_in_channel_1 10 "the click did not put the cursor on channel 1's note field of row 2"
e2e_key e
roads_wait notes_shown 10 "the typed notes are not shown in the grid"
roads_keep_shot typed

# Ctrl+S: the song has a name, so it is written at once.
e2e_key ctrl+s
roads_wait_log "   Saved tunes/mine.png" 10
roads_check '[ "$(grep -c "Saving tunes/mine.png" "$E2E_PROGRAM/debug.txt")" -eq 1 ]' "the save is not logged once as 'Saving tunes/mine.png'"
roads_png "$tunes/mine.png" --info >"$E2E_TMP/info" || roads_fail "tunes/mine.png does not decode"
read -r width height depth colour_type _ <"$E2E_TMP/info"
roads_check '[ "$width $height $depth $colour_type" = "512 512 8 6" ]' "tunes/mine.png is not 512 x 512 RGBA of 8 bits ($(cat "$E2E_TMP/info"))"
roads_png "$tunes/mine.png" --nonzero >"$E2E_TMP/mine.values"
roads_check '[ "$(cat "$E2E_TMP/mine.values")" = "$EXPECTED_VALUES" ]' \
    "tunes/mine.png holds $(tr '\n' ' ' <"$E2E_TMP/mine.values"), not the typed notes"

# Ctrl+A: the save dialog; the typed name becomes the song's name and its file.
e2e_key ctrl+a
e2e_answer_file_dialog "Save Duvov-Ove" "$SAVED_NAME"
roads_wait_log "   Saved tunes/$SAVED_NAME.png" 10
roads_check 'roads_log_has "Save As : $(cd "$E2E_PROGRAM" && pwd -P)/tunes/"' "Save As did not log the song folder"
roads_check 'roads_log_has "Saving tunes/$SAVED_NAME.png"' "Save As did not log 'Saving tunes/$SAVED_NAME.png'"
roads_png "$tunes/$SAVED_NAME.png" --nonzero >"$E2E_TMP/saved.values" || roads_fail "the saved song does not decode"
roads_check 'cmp -s "$E2E_TMP/mine.values" "$E2E_TMP/saved.values"' "tunes/$SAVED_NAME.png does not hold the typed notes"
file_label_is "$SAVED_NAME"
roads_check notes_shown "the grid changed when the song was saved"

# Ctrl+N: an empty song named New.
e2e_key ctrl+n
file_label_is New
roads_shot emptied
filled=$(( $(roads_count $ROADS_CHANNEL_X0 "$(roads_row_y 0 3)" $((ROADS_CHANNEL_PITCH * 5)) 36 $ROADS_BLUE) + $(roads_count $ROADS_CHANNEL_X0 "$(roads_row_y 0 3)" $((ROADS_CHANNEL_PITCH * 5)) 36 $ROADS_ORANGE) ))
roads_check '[ "$filled" -eq 0 ]' "Ctrl+N left filled cells in rows 0 to 2"

# Ctrl+L: the open dialog; the typed file name loads the song back.
e2e_key ctrl+l
e2e_answer_file_dialog "Open Duvov-Ove" "$SAVED_NAME.png"
roads_wait_log "   Loaded tunes/$SAVED_NAME.png" 10
roads_check 'roads_log_has "Loading tunes/$SAVED_NAME.png"' "the load did not log 'Loading tunes/$SAVED_NAME.png'"
file_label_is "$SAVED_NAME"
roads_wait notes_shown 10 "the loaded song does not show the notes again"
roads_keep_shot loaded

# A click on the File label shows the message box; Return dismisses it.
e2e_click $FILE_LABEL_CLICK_X $FILE_LABEL_CLICK_Y
e2e_dismiss_message
e2e_move 400 300

# The program window takes keys again: Z enters C-3 in channel 1, row 3.
e2e_key z
roads_wait_grid_text $(roads_channel_x 1) 3 4 $ROADS_ORANGE "C-3" 10 after-message
roads_check '[ "$(roads_row_number)" = "04" ]' "the cursor did not move on to row 4"
e2e_key Escape
roads_wait_quit
roads_check '[ "$(tail -c 2 "$E2E_PROGRAM/debug.txt" | od -An -c | tr -d " ")" = "\r\n" ]' "the log does not end with CR LF"
echo "PASS: save and load"
