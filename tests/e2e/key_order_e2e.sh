#!/usr/bin/env bash
# Every key press acts once, in the order typed, with the modifiers physically down at that
# press; xdotool sends each sequence with no delay between its key events, so several land in one
# frame. Two notes typed at once land in two rows; a note typed before Ctrl+S is in the saved
# song; Ctrl+Z, Ctrl+Q and Ctrl+Y never become notes; Ctrl held through Ctrl+Right still makes S
# a save; F4 after Alt was let go does not quit. Then under a French and a German layout: Ctrl +
# the keys labelled Z, A, W and Q run the command of that letter or nothing, while the piano
# stays by position. Checked on the screen, in the saved song and in the debug log.
# Usage: key_order_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" key_order

command -v setxkbmap >/dev/null 2>&1 || e2e_fail "setxkbmap is not installed (x11-xkb-utils)"
NOTE_X=$(roads_channel_x 0)

saves() { grep -c "   Saved tunes/mine.png" "$E2E_PROGRAM/debug.txt" 2>/dev/null || true; }
save_dialogs() { grep -c "Save As : " "$E2E_PROGRAM/debug.txt" 2>/dev/null || true; }

wait_saves() {
    roads_wait '[ "$(saves)" -ge '"$1"' ]' 10 "save number $1 was not logged"
    roads_check '[ "$(saves)" -eq '"$1"' ]' "more saves than $1 were logged"
}

# The song's nonzero values as "index value" lines, without the count line.
song_values() { roads_png "$E2E_PROGRAM/tunes/mine.png" --nonzero | grep -v '^count'; }

cursor_row_is() {
    roads_shot cursor
    [ "$(roads_row_number)" = "$1" ]
}

# Row ROW of channel 0 shows NOTE while the cursor stands on row CURSOR.
wait_note() { roads_wait_grid_text "$NOTE_X" "$1" "$2" "$ROADS_ORANGE" "$3" 10 "${4:-note}"; }

file_label_shows() { roads_wait_text 8 4 "$ROADS_LABEL" "File : $1 " 5 name; }

start_with_layout() {
    setxkbmap "$1" || e2e_fail "setxkbmap $1 failed"
    roads_fresh_copy
    roads_settings "TUNE=mine" "DEBUG=1"
    roads_start
    roads_wait_status "Note " 10 "editing-$1"
}

# ---- A US keyboard ----------------------------------------------------------------------------
start_with_layout us

# q and w in one frame: C-4 in row 0, D-4 in row 1, each sounding and moving the cursor.
e2e_fast key q key w
wait_note 1 2 "D-4" q-w
roads_check '[ "$(roads_grid_text $NOTE_X 0 2 3 $ROADS_ORANGE)" = "C-4" ]' "q typed with w is not C-4 in row 0"

# A note, then Ctrl+S in one go: the saved song holds the note.
e2e_fast key e keydown ctrl key s keyup ctrl
wait_saves 1
TYPED="0 13
1 30
8 15
9 30
16 17
17 30"
values=$(song_values)
roads_check '[ "$values" = "$TYPED" ]' "the save after e and Ctrl+S holds $(echo $values), not C-4 D-4 E-4"
wait_note 2 3 "E-4" e-note

# Ctrl+Z, Ctrl+Q, Ctrl+Y: nothing, also once Ctrl is let go; then R is F-4 in row 3.
e2e_fast keydown ctrl key z key q key y keyup ctrl key r
wait_note 3 4 "F-4" r-note
e2e_key ctrl+s
wait_saves 2
TYPED="$TYPED
24 18
25 30"
values=$(song_values)
roads_check '[ "$values" = "$TYPED" ]' "after Ctrl+Z, Ctrl+Q, Ctrl+Y and R the song holds $(echo $values)"

# Ctrl held through Ctrl+Right: S is still Ctrl+S, a save, not volume 2 in row 4.
xdotool keydown ctrl
e2e_key Right
roads_wait_status "Volume " 10 volume-column
e2e_fast key s
wait_saves 3
xdotool keyup ctrl
values=$(song_values)
roads_check '[ "$values" = "$TYPED" ]' "S after Ctrl+Right with Ctrl held changed the song: $(echo $values)"
e2e_key Left
roads_wait_status "Note " 10 note-column

# Alt+T, Alt let go, then F4, all at once: T is G-4 in row 4 and the program goes on.
e2e_fast keydown alt key t keyup alt key F4
wait_note 4 5 "G-4" alt-t
sleep 0.5
roads_check 'kill -0 "$E2E_PID" 2>/dev/null' "F4 pressed after Alt was let go quit the program"
file_label_shows mine

# Alt+F4 tapped within a frame quits.
e2e_fast keydown alt key F4 keyup alt
roads_wait_quit

# ---- French AZERTY: Z on the US W position, A on Q, W on Z, Q on A ------------------------------
start_with_layout fr

# The piano goes by position: the key labelled A (US Q) is C-4.
e2e_fast key a
wait_note 0 1 "C-4" fr-a
# Ctrl + labelled Z is nothing (it was New); labelled W (US Z) is then C-3 in row 1.
e2e_fast key ctrl+z key w
wait_note 1 2 "C-3" fr-w
roads_check '[ "$(roads_grid_text $NOTE_X 0 2 3 $ROADS_ORANGE)" = "C-4" ]' "Ctrl + labelled Z emptied the song"
file_label_shows mine
# Ctrl + labelled Q is nothing (it was Save As); labelled Z (US W) is then D-4 in row 2.
e2e_fast key ctrl+q key z
wait_note 2 3 "D-4" fr-z
roads_check '[ "$(save_dialogs)" -eq 0 ]' "Ctrl + labelled Q opened the save dialog"
# Ctrl + labelled A is Save As.
e2e_key ctrl+a
e2e_answer_file_dialog "Save Duvov-Ove" --cancel
roads_check '[ "$(save_dialogs)" -eq 1 ]' "Ctrl + labelled A did not open the save dialog once"
# Ctrl + labelled W is New: the song is emptied and named New.
e2e_key ctrl+w
file_label_shows New
roads_shot fr-new
roads_check '[ "$(roads_grid_text $NOTE_X 0 3 3 $ROADS_ORANGE)" != "C-4" ]' "Ctrl + labelled W did not empty the song"
e2e_key Escape
roads_wait_quit

# ---- German QWERTZ: Z on the US Y position, Y on Z -----------------------------------------------
start_with_layout de

# Labelled Z (US Y) is A-5, labelled Y (US Z) is C-3.
e2e_fast key z key y
wait_note 1 2 "C-3" de-z-y
roads_check '[ "$(roads_grid_text $NOTE_X 0 2 3 $ROADS_ORANGE)" = "A-5" ]' "labelled Z is not A-5 in row 0"
# Ctrl + labelled Z is nothing, also once Ctrl is let go; Q is then C-4 in row 2.
e2e_fast key ctrl+z key q
wait_note 2 3 "C-4" de-q
roads_check 'cursor_row_is 03' "Ctrl + labelled Z moved the cursor"
# Ctrl + labelled W is New; Ctrl + labelled A is Save As.
e2e_key ctrl+w
file_label_shows New
e2e_key ctrl+a
e2e_answer_file_dialog "Save Duvov-Ove" --cancel
roads_check '[ "$(save_dialogs)" -eq 1 ]' "Ctrl + labelled A did not open the save dialog once"
e2e_key Escape
roads_wait_quit
setxkbmap us
echo "PASS: key order"
