#!/usr/bin/env bash
# The file chosen in the real GTK dialogs is the very file loaded or written, checked in the
# files' bytes:
#   - Save As asks about the file it really writes: "Temp" and "Temp.PNG" both write Temp.png,
#     so both ask about it, and No leaves it as it was;
#   - with tunes/ a link to a folder elsewhere, Load reads the chosen file in the program folder
#     and Save As writes there, not into the link target's parent; with no tunes/ at all, Save
#     As into the program folder works;
#   - a "\" is a character of the file name: tunes/x\y.png loads, Save As a\b writes tunes/a\b.png;
#   - a Save that fails while a pattern plays stops playback before its box;
#   - a start song that is there but cannot be read starts the editor as New, so Ctrl+S asks
#     for a name and the file stays; one that is not there yet keeps its name and is created.
# Usage: chosen_file_e2e.sh PROGRAM_DIR BUILD_DIR
set -u

source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" chosen_file

readonly SAVE_TITLE="Save Duvov-Ove" OPEN_TITLE="Open Duvov-Ove"
readonly FILE_LABEL_X=$ROADS_FILE_LABEL_X FILE_LABEL_Y=$ROADS_FILE_LABEL_Y
readonly FILE_LABEL_ROWS=11  # the label's hover box covers the descenders below them
readonly SILENT=0.001
readonly STOP_RAMP_MS=250   # a stopped voice has long faded out by then
readonly QUIET_MS=300       # listened to after that

file_label_is() {
    roads_wait_text $FILE_LABEL_X $FILE_LABEL_Y "$ROADS_LABEL" "File : $1 " 10 "name-$1" $FILE_LABEL_ROWS
}

values_of() { roads_png "$1" --nonzero || roads_fail "$1 does not decode as a song"; }

same_values() { [ "$(values_of "$1")" = "$(values_of "$2")" ]; }

no_box_shown() { [ -z "$(roads_box_window)" ]; }

# Flips the lowest bit of the first image-data chunk's checksum.
flip_image_checksum() {
    "$ROADS_PYTHON" - "$1" <<'EOF'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = 8
while True:
    length = struct.unpack(">I", data[at:at + 4])[0]
    if data[at + 4:at + 8] == b"IDAT":
        data[at + 8 + length + 3] ^= 1
        break
    at += 12 + length
open(path, "wb").write(bytes(data))
EOF
}

# ---- Save As asks about the file it really writes; a start song not there yet keeps its name ----
roads_fresh_copy
roads_settings "TUNE=mine" "DEBUG=1"
tunes="$E2E_PROGRAM/tunes"
cp "$tunes/Temp.png" "$E2E_TMP/demo.png"
roads_start
roads_wait_status "Note " 10 editing
file_label_is mine
e2e_key ctrl+s
roads_wait_log "   Saved tunes/mine.png" 10
roads_check 'no_box_shown' "Ctrl+S of the start song not there yet showed a box"
roads_check '[ "$(values_of "$tunes/mine.png")" = "count 0" ]' "tunes/mine.png does not hold the empty song"

for typed in Temp Temp.PNG Temp.png; do
    e2e_key ctrl+a
    e2e_submit_file_dialog "$SAVE_TITLE" "$typed"
    roads_answer_question no
    roads_check 'cmp -s "$tunes/Temp.png" "$E2E_TMP/demo.png"' "No to the question still replaced tunes/Temp.png (typed $typed)"
    roads_check '[ ! -e "$tunes/Temp.PNG" ] && [ ! -e "$tunes/Temp" ]' "typing $typed wrote another file"
    file_label_is mine
done
roads_check '[ "$(grep -c "Saving tunes/Temp" "$E2E_PROGRAM/debug.txt")" -eq 0 ]' "a save was made after No"

e2e_key ctrl+a
e2e_submit_file_dialog "$SAVE_TITLE" Temp.PNG
roads_answer_question yes
roads_wait_log "   Saved tunes/Temp.png" 10
roads_check '[ "$(values_of "$tunes/Temp.png")" = "count 0" ]' "Yes did not write the empty song to tunes/Temp.png"
roads_check '[ ! -e "$tunes/Temp.PNG" ]' "Temp.PNG was written beside Temp.png"

# ---- A backslash is part of the file's name ----
cp "$E2E_TMP/demo.png" "$tunes/x\\y.png"
e2e_key ctrl+l
e2e_submit_file_dialog "$OPEN_TITLE" 'x\y.png'
e2e_wait_focus "$E2E_WINDOW"
roads_wait_log "   Loaded tunes/x\\y.png" 10
e2e_key ctrl+a
e2e_submit_file_dialog "$SAVE_TITLE" 'a\b'
e2e_wait_focus "$E2E_WINDOW"
roads_wait_log "   Saved tunes/a\\b.png" 10
roads_check '[ -f "$tunes/a\\b.png" ] && [ ! -e "$tunes/a" ]' "Save As a\\b did not write tunes/a\\b.png itself"
roads_check 'same_values "$tunes/a\\b.png" "$E2E_TMP/demo.png"' "tunes/a\\b.png does not hold the song loaded from tunes/x\\y.png"

# ---- A Save that fails while a pattern plays stops playback before its box ----
play_frame=$(roads_audio_frames)
e2e_key space
roads_wait_status "Playing Pattern" 10 playing
roads_wait '[ "$(roads_probe onset "$ROADS_AUDIO" "$play_frame")" != -1 ]' 10 "the pattern is not heard"
rm -rf "$tunes"
e2e_key ctrl+s
roads_wait_box
box_frame=$(roads_audio_frames)
quiet_from=$((box_frame + ROADS_RATE * STOP_RAMP_MS / 1000))
quiet_to=$((quiet_from + ROADS_RATE * QUIET_MS / 1000))
roads_wait_audio_frames "$quiet_to" 10
read -r _ left _ right _ <<<"$(roads_probe level "$ROADS_AUDIO" "$quiet_from" "$quiet_to")"
roads_check "awk 'BEGIN { exit !($left < $SILENT && $right < $SILENT) }'" \
    "voices sounded on under the Could not save box (peaks $left, $right)"
e2e_return_until_gone "$E2E_BOX"
e2e_wait_gone "$E2E_BOX"
e2e_wait_focus "$E2E_WINDOW"
roads_wait_status "Note " 10 stopped-after-box
e2e_key Escape
roads_wait_quit

# ---- tunes/ a link to a folder elsewhere ----
roads_fresh_copy
roads_settings "TUNE=mine" "DEBUG=1"
program=$(cd "$E2E_PROGRAM" && pwd -P)
store="$E2E_TMP/store"
mkdir -p "$store"
mv "$program/tunes" "$store/songs"
ln -s "$store/songs" "$program/tunes"
roads_write_song "$program/far.png" 13       # the file to be chosen
roads_write_song "$store/far.png" 20         # where a name climbing out of tunes/ would lead
roads_write_song "$store/outside.png" 7      # an unrelated file of the same kind
cp "$store/outside.png" "$E2E_TMP/outside.before"
roads_start
roads_wait_status "Note " 10 editing
e2e_key ctrl+l
e2e_submit_file_dialog "$OPEN_TITLE" "$program/far.png"
e2e_wait_focus "$E2E_WINDOW"
roads_wait_log "   Loaded $program/far.png" 10
e2e_key ctrl+a
e2e_submit_file_dialog "$SAVE_TITLE" proof
e2e_wait_focus "$E2E_WINDOW"
roads_wait_log "   Saved tunes/proof.png" 10
roads_check 'same_values "$store/songs/proof.png" "$program/far.png"' "the song loaded is not the chosen far.png"

e2e_key ctrl+a
e2e_submit_file_dialog "$SAVE_TITLE" "$program/outside.png"
e2e_wait_focus "$E2E_WINDOW"
roads_wait_log "   Saved $program/outside.png" 10
roads_check 'cmp -s "$store/outside.png" "$E2E_TMP/outside.before"' "Save As in the program folder changed the link target's neighbour"
roads_check 'same_values "$program/outside.png" "$program/far.png"' "the program folder's outside.png does not hold the song"
roads_check 'no_box_shown' "a box is shown after Save As"
e2e_key Escape
roads_wait_quit

# ---- no tunes/ at all ----
roads_fresh_copy
roads_settings "TUNE=mine" "DEBUG=1"
program=$(cd "$E2E_PROGRAM" && pwd -P)
rm -rf "$program/tunes"
roads_start
roads_wait_status "Note " 10 editing
e2e_key ctrl+a
e2e_submit_file_dialog "$SAVE_TITLE" "$program/nofolder.png"
e2e_wait_focus "$E2E_WINDOW"
roads_wait_log "   Saved $program/nofolder.png" 10
roads_check '[ "$(values_of "$program/nofolder.png")" = "count 0" ]' "nofolder.png does not hold the song"
roads_check 'no_box_shown' "a box is shown after Save As without tunes/"
e2e_key Escape
roads_wait_quit

# ---- a start song that is there but cannot be read ----
roads_fresh_copy
roads_settings "TUNE=Temp" "DEBUG=1"
flip_image_checksum "$E2E_PROGRAM/tunes/Temp.png"
cp "$E2E_PROGRAM/tunes/Temp.png" "$E2E_TMP/broken.png"
roads_start
roads_wait_status "Note " 10 editing
roads_wait_log "xxxx-Load failed" 10
file_label_is New
e2e_key ctrl+s
e2e_wait_window "$SAVE_TITLE"
e2e_answer_file_dialog "$SAVE_TITLE" --cancel
roads_check 'cmp -s "$E2E_PROGRAM/tunes/Temp.png" "$E2E_TMP/broken.png"' "Ctrl+S replaced the start song that could not be read"
e2e_key Escape
roads_wait_quit

echo "PASS: the chosen file is the file loaded or written"
