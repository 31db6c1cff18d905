#!/usr/bin/env bash
# The dialogs module beside the program, missing and replaced by a FIFO: the first dialog finds
# no dialogs in either case, says so in the same words, and the program goes on and quits
# cleanly. A FIFO that were opened as a library would hold the program at that dialog forever,
# so each wait below is a generous hang check. Usage: dialogs_module_e2e.sh PROGRAM_DIR [BUILD_DIR]
set -u
source "$(dirname "$0")/support/e2e.sh" || exit 1
e2e_init "$1"

readonly PANEL_X=780 PANEL_Y=110 PANEL_COLOUR=000078  # the control panel's background
readonly MODULE=ostinade-dialogs.so
readonly HANG_SECONDS=30

# Runs a fresh copy whose module has been replaced by what $1 makes of it, presses Ctrl+L (Load,
# the first dialog) and quits; MESSAGE := the program's report, its folder written as DIR.
run_without_module() {
    local how=$1 deadline
    e2e_fresh_copy
    e2e_check '[ -f "$E2E_PROGRAM/$MODULE" ]' "the program folder has no $MODULE to replace"
    rm "$E2E_PROGRAM/$MODULE"
    if [ "$how" = fifo ]; then mkfifo "$E2E_PROGRAM/$MODULE"; fi
    e2e_start
    e2e_wait_pixel "$PANEL_X" "$PANEL_Y" "$PANEL_COLOUR"
    e2e_key ctrl+l
    deadline=$(e2e_deadline "$HANG_SECONDS")
    until grep -q "no dialogs" "$E2E_LOG"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "$how module: the Load command did not come back within ${HANG_SECONDS}s"
        sleep "$E2E_POLL_SECONDS"
    done
    e2e_key Escape
    e2e_wait_exit "$HANG_SECONDS" || e2e_fail "$how module: the program did not end after Escape"
    e2e_check '[ "$E2E_EXIT" -eq 0 ]' "$how module: exit code $E2E_EXIT, not 0"
    MESSAGE=$(grep "no dialogs" "$E2E_LOG" | sed "s|$E2E_PROGRAM|DIR|g")
    if [ "$how" = fifo ]; then
        e2e_check '[ -p "$E2E_PROGRAM/$MODULE" ]' "the FIFO is no longer there"
    fi
}

run_without_module missing
missing_message=$MESSAGE
run_without_module fifo
e2e_check '[ "$MESSAGE" = "$missing_message" ]' \
    "a FIFO as the module reports '$MESSAGE', a missing module '$missing_message'"
echo "dialogs_module_e2e: all checks passed"
