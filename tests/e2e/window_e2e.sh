#!/usr/bin/env bash
# The program window under a bare X server: its title, size and place, the same picture through
# every back end, the three ways to quit (Esc, Alt+F4, the close request), each with exit
# code 0, the keyboard passing to a dialog and back, and a file dialog closing on the one Enter
# of a name typed quickly. Usage: window_e2e.sh PROGRAM_DIR [BUILD_DIR]
set -u
source "$(dirname "$0")/support/e2e.sh" || exit 1
e2e_init "$1"

readonly PANEL_X=780 PANEL_Y=110 PANEL_COLOUR=000078  # the control panel's background
readonly SCREEN_W=1024 SCREEN_H=768 WINDOW_W=800 WINDOW_H=600

start_fresh() {
    e2e_fresh_copy
    if [ $# -gt 0 ]; then printf '%s\r\n' "$@" >"$E2E_PROGRAM/Ostinade.ini"; fi
    e2e_start
    e2e_wait_pixel "$PANEL_X" "$PANEL_Y" "$PANEL_COLOUR"
}

expect_clean_exit() {
    e2e_wait_exit || e2e_fail "$1: the program did not end"
    e2e_check '[ "$E2E_EXIT" -eq 0 ]' "$1: exit code $E2E_EXIT, not 0"
}

# --- the window, quit by the close request
start_fresh
e2e_check '[ "$(xdotool getwindowname "$E2E_WINDOW")" = Ostinade ]' "the window is not named Ostinade"
geometry=$(xdotool getwindowgeometry "$E2E_WINDOW")
e2e_check 'grep -q "Geometry: ${WINDOW_W}x${WINDOW_H}" <<<"$geometry"' "the window is not 800 x 600: $geometry"
centre="Position: $(((SCREEN_W - WINDOW_W) / 2)),$(((SCREEN_H - WINDOW_H) / 2))"
e2e_check 'grep -q "$centre" <<<"$geometry"' "the window is not centred: $geometry"
default_shot="$E2E_TMP/window_surface.png"
e2e_screenshot "$default_shot"
e2e_check '[ "$(e2e_size "$default_shot")" = ${WINDOW_W}x${WINDOW_H} ]' "the screenshot is $(e2e_size "$default_shot")"
e2e_request_close  # as a window manager's close box does
expect_clean_exit "close request"

# --- the other back ends, chosen by the settings below an opened debug log; one quits with
# Esc, the other with Alt+F4
check_back_end() {
    local engine=$1 logged=$2 quit_key=$3 shot="$E2E_TMP/$1.png"
    start_fresh "DEBUG=1" "GRAPHICS ENGINE=$engine"
    e2e_screenshot "$shot"
    e2e_check 'e2e_same_pixels "$default_shot" "$shot"' "$engine shows other pixels than the default back end"
    e2e_key "$quit_key"
    expect_clean_exit "$quit_key on $engine"
    e2e_check 'grep -q -x "       0 :> $logged"$'"'\r'"' "$E2E_PROGRAM/debug.txt"' \
        "debug.txt lacks the line '       0 :> $logged' ending in CR LF: $(cat -A "$E2E_PROGRAM/debug.txt" 2>&1 | head -n 5)"
}
check_back_end OPENGL "GL Driver" Escape
check_back_end DirectX7 "DX7 Driver" alt+F4

# --- a file dialog and a message box over the window: each takes the keyboard, fits on the
# screen, and gives the keyboard back to the window when it closes
readonly FILE_DIALOG_W=700 FILE_DIALOG_H=500 FILE_LABEL_X=40 FILE_LABEL_Y=10
start_fresh
e2e_key ctrl+a
e2e_wait_window "Save Duvov-Ove"
# The dialog is fitted and centred right after it shows; a slow machine may map it a moment
# before that.
centre="Position: $(((SCREEN_W - FILE_DIALOG_W) / 2)),$(((SCREEN_H - FILE_DIALOG_H) / 2))"
fit_deadline=$(e2e_deadline 5)
until geometry=$(xdotool getwindowgeometry "$E2E_FOUND") &&
      grep -q "Geometry: ${FILE_DIALOG_W}x${FILE_DIALOG_H}" <<<"$geometry" && grep -q "$centre" <<<"$geometry"; do
    [ $SECONDS -lt $fit_deadline ] || e2e_fail "the file dialog is not 700 x 500 and centred: $geometry"
    sleep "$E2E_POLL_SECONDS"
done
e2e_answer_file_dialog "Save Duvov-Ove" tune
e2e_wait_file "$E2E_PROGRAM/tunes/tune.png"
e2e_click "$FILE_LABEL_X" "$FILE_LABEL_Y"
e2e_dismiss_message

# --- a quick hand: the name typed and Enter pressed at once, as soon as the dialog has the
# keyboard. That one Enter closes the dialog and saves; no second Enter is given.
e2e_key ctrl+a
e2e_wait_window "Save Duvov-Ove"
quick_dialog=$E2E_FOUND
e2e_wait_focus "$quick_dialog"
e2e_note "a name and Return at once to window $quick_dialog"
e2e_key q u i c k Return
e2e_wait_gone "$quick_dialog"
e2e_wait_file "$E2E_PROGRAM/tunes/quick.png"
e2e_wait_focus "$E2E_WINDOW"
e2e_key Escape  # reaches the program only when the keyboard came back to it
expect_clean_exit "Esc after the dialogs"

echo "window_e2e: all checks passed"
