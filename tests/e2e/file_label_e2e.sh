#!/usr/bin/env bash
# The song's name on the screen. A UTF-8 name in Ostinade.ini reads back from the File label in
# its own characters, and so does a Latin-1 name. A save that fails under a 300-byte path shows its message box whole on the
# screen, and a click on OK dismisses it. A 10 MB name still starts, shows its beginning in the
# label, and its failed save gives a box that fits the screen and is dismissed.
# Usage: file_label_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" file_label
# The texts below are UTF-8: bash counts their characters, and the screen reader prints them so.
export LC_ALL=C.UTF-8 PYTHONIOENCODING=utf-8

FILE_LABEL_X=$ROADS_FILE_LABEL_X
FILE_LABEL_Y=$ROADS_FILE_LABEL_Y
LONG_PATH_NAME_BYTES=290     # "tunes/" + name + ".png": a path of 300 bytes
HUGE_NAME_BYTES=$((10 * 1024 * 1024))
OK_FROM_BOTTOM=16            # the message box's OK button spans its width along the bottom edge

# Sets TUNE in the fresh copy's settings to the bytes that the command given prints.
tune_from() {
    local file="$E2E_PROGRAM/Ostinade.ini"
    { grep -v -i '^TUNE=' "$file"; printf 'TUNE='; "$@"; printf '\n'; } >"$file.new" || e2e_fail "settings not written"
    mv "$file.new" "$file"
}
repeated() { head -c "$2" /dev/zero | tr '\0' "$1"; }

label_reads() {
    roads_wait_text $FILE_LABEL_X $FILE_LABEL_Y "$ROADS_LABEL" "File : $1" 15 "$2"
}

quit_program() {
    e2e_request_close
    e2e_wait_exit || e2e_fail "the program did not end when asked to close"
}

# MESSAGE := the message box over the program window, once it is shown.
wait_message_box() {
    local deadline=$(e2e_deadline "$E2E_WINDOW_TIMEOUT")
    MESSAGE=""
    while [ -z "$MESSAGE" ]; do
        MESSAGE=$(xdotool search --onlyvisible --name '^Ostinade$' 2>/dev/null | grep -v -x "$E2E_WINDOW" | head -n 1)
        [ -n "$MESSAGE" ] && break
        kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended instead of showing a message box"
        [ $SECONDS -lt $deadline ] || e2e_fail "no message box within $E2E_WINDOW_TIMEOUT s"
        sleep "$E2E_POLL_SECONDS"
    done
}

# The box lies wholly on the screen; a click at the middle of its bottom edge (OK) closes it and
# the program window gets the keyboard back.
box_fits_and_ok_closes_it() {
    local WINDOW X Y WIDTH HEIGHT SCREEN screen_width screen_height
    e2e_wait_focus "$MESSAGE"
    eval "$(xdotool getwindowgeometry --shell "$MESSAGE")"
    read -r screen_width screen_height < <(xdotool getdisplaygeometry)
    e2e_screenshot "$E2E_TMP/box.png" "$MESSAGE"
    e2e_convert "$E2E_TMP/box.png" "$ROADS_OUT/$1.png" 2>/dev/null || true
    e2e_check '[ "$X" -ge 0 ] && [ "$Y" -ge 0 ]' "$1: the box starts off the screen at ($X, $Y)"
    e2e_check '[ $((X + WIDTH)) -le "$screen_width" ] && [ $((Y + HEIGHT)) -le "$screen_height" ]' \
        "$1: the box (${WIDTH}x$HEIGHT at $X, $Y) reaches past the ${screen_width}x$screen_height screen"
    xdotool mousemove --window "$MESSAGE" $((WIDTH / 2)) $((HEIGHT - OK_FROM_BOTTOM)) click 1
    e2e_wait_gone "$MESSAGE"
    e2e_wait_focus "$E2E_WINDOW"
}

# ---- A UTF-8 name -------------------------------------------------------------------------------
roads_fresh_copy
tune_from printf 'caf\xc3\xa9'
roads_start
# The trailing blank: drawn byte by byte, the name would fill a twelfth cell.
label_reads "café " utf8-name
roads_keep_shot utf8-name
quit_program

# ---- A Latin-1 name: each byte that is not UTF-8 reads as its Latin-1 character ----------------------
roads_fresh_copy
tune_from printf 'caf\xe9 \xe9t\xe9'
roads_start
label_reads "café été " latin1-name
roads_keep_shot latin1-name
quit_program

# ---- A save under a 300-byte path -----------------------------------------------------------------
roads_fresh_copy
tune_from repeated a $LONG_PATH_NAME_BYTES
roads_start
label_reads "aaaaaaaaaa" long-path-name
e2e_key ctrl+s
wait_message_box
box_fits_and_ok_closes_it long-path-box
e2e_key ctrl+s
e2e_dismiss_message   # and again with the keyboard: the program took it back
quit_program

# ---- A 10 MB name -------------------------------------------------------------------------------
roads_fresh_copy
tune_from repeated n $HUGE_NAME_BYTES
roads_start
label_reads "nnnnnnnnnnnnnnnnnnnn" huge-name
e2e_key ctrl+s
wait_message_box
box_fits_and_ok_closes_it huge-name-box
roads_wait_status "Note" 10 after-huge-box
quit_program
echo "file_label e2e: passed"
