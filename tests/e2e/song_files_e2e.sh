#!/usr/bin/env bash
# The ways a song could be lost or misdirected, through the real GTK dialogs and checked in the
# files' bytes:
#   - Save As refuses every name of the scratch image tunes/_Play.png (typed, in capitals, through
#     a link) with a message that the name is kept for song play; a song loaded from it may be
#     edited, and Ctrl+S then asks for a name;
#   - X.png.png chosen in the Load dialog loads and saves X.png.png, never X.png;
#   - for a song that is a link, the replace question names the link and the file it leads to;
#     No writes nothing, Yes writes that file and keeps the link;
#   - failures say why: a missing folder, a link loop, a file that is no PNG picture, and (as
#     the superuser, on a memory disk of its own) a full disk and a read-only file system;
#   - a song at a path of 4085 bytes loads and saves over itself;
#   - a song start waits while another process holds the song folder's lock, and two programs
#     in one folder that start song play together, round after round, each keep their own song.
# Usage: song_files_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" song_files

readonly SAVE_TITLE="Save Duvov-Ove" OPEN_TITLE="Open Duvov-Ove"
readonly LONGEST_PATH=4085   # bytes of tunes/<name>.png, just below the system's limit
readonly ROUNDS=15           # song starts of both programs together
readonly HELD_SECONDS=2      # the song folder's lock held from outside
readonly PLAY_SONG_X=636 PLAY_SONG_Y=72  # the play-song icon's middle, in window pixels

values_of() { roads_png "$1" --nonzero || roads_fail "$1 does not decode as a song"; }

logged() { grep -c -F -- "$1" "$E2E_PROGRAM/debug.txt"; }

# Waits for the message box, checks that the log holds its text, and presses OK.
expect_message() {
    roads_wait_log "Message: $1" 10
    e2e_dismiss_message
}

save_as() {
    e2e_key ctrl+a
    e2e_submit_file_dialog "$SAVE_TITLE" "$1"
}

load() {
    e2e_key ctrl+l
    e2e_answer_file_dialog "$OPEN_TITLE" "$1"
}

# ---- The scratch name --------------------------------------------------------------------------
roads_fresh_copy
roads_settings "TUNE=mine" "DEBUG=1"
tunes="$E2E_PROGRAM/tunes"
program=$(cd "$E2E_PROGRAM" && pwd -P)
roads_write_song "$tunes/_Play.png" 7
cp "$tunes/_Play.png" "$E2E_TMP/scratch.png"
ln -s _Play.png "$tunes/alias.png"
roads_start
roads_wait_status "Note " 10 editing
kept="is kept for song play, which writes over it at every start. Choose another name."
for typed in _Play _Play.PNG "$program/tunes/_Play.png" alias; do
    save_as "$typed"
    shown=tunes/_Play.png
    [ "$typed" = alias ] && shown=tunes/alias.png
    expect_message "The name $shown $kept"
    roads_check 'cmp -s "$tunes/_Play.png" "$E2E_TMP/scratch.png"' "Save As $typed wrote over the scratch image"
done
roads_check '[ "$(logged "Saving tunes/_Play")" -eq 0 ] && [ "$(logged "Saving tunes/alias")" -eq 0 ]' \
    "a refused name was saved all the same"

load _Play.png
roads_wait_log "   Loaded tunes/_Play.png" 10
e2e_key q
roads_wait_grid_text "$(roads_channel_x 0)" 0 1 "$ROADS_ORANGE" "C-4" 10 scratch-edited
e2e_key ctrl+s
e2e_answer_file_dialog "$SAVE_TITLE" kept
roads_wait_log "   Saved tunes/kept.png" 10
roads_check 'cmp -s "$tunes/_Play.png" "$E2E_TMP/scratch.png"' "Ctrl+S of the loaded scratch image wrote over it"
roads_check '[ "$(values_of "$tunes/kept.png")" = "$(printf "0 13\n1 30\ncount 2")" ]' \
    "tunes/kept.png holds $(values_of "$tunes/kept.png" | tr '\n' ' '), not the edited song"

# ---- A name with two extensions ----------------------------------------------------------------
roads_write_song "$tunes/X.png.png" 13
roads_write_song "$tunes/X.png" 20
cp "$tunes/X.png" "$E2E_TMP/x.png"
load X.png.png
roads_wait_log "   Loaded tunes/X.png.png" 10
e2e_key ctrl+s
roads_wait_log "   Saved tunes/X.png.png" 10
roads_check '[ "$(logged "Loading tunes/X.png"$'"'\r'"')" -eq 0 ] && [ "$(logged "Saving tunes/X.png"$'"'\r'"')" -eq 0 ]' \
    "X.png was read or written for X.png.png"
roads_check 'cmp -s "$tunes/X.png" "$E2E_TMP/x.png"' "tunes/X.png changed"
roads_check '[ "$(values_of "$tunes/X.png.png")" = "$(printf "0 13\ncount 1")" ]' "tunes/X.png.png does not hold its own song"

# ---- The question names the file behind a link ---------------------------------------------------
home=$(cd "$HOME" && pwd -P)
roads_write_song "$home/.cool.png" 9
cp "$home/.cool.png" "$E2E_TMP/cool.png"
ln -s "$home/.cool.png" "$tunes/Cool.png"
question="Question: tunes/Cool.png is a link to $home/.cool.png, which already exists. Replace it?"
save_as Cool
roads_answer_question no
roads_wait_log "$question" 10
roads_check 'cmp -s "$home/.cool.png" "$E2E_TMP/cool.png"' "No to the question still wrote $home/.cool.png"
save_as Cool
roads_answer_question yes
roads_wait_log "   Saved tunes/Cool.png" 10
roads_check '[ "$(logged "$question")" -eq 2 ]' "the second question did not name the link's file"
roads_check '[ -L "$tunes/Cool.png" ] && [ "$(readlink "$tunes/Cool.png")" = "$home/.cool.png" ]' "tunes/Cool.png is no longer the link"
roads_check '[ "$(values_of "$home/.cool.png")" = "$(printf "0 13\ncount 1")" ]' "Yes did not write the song to the link's file"

# ---- Failures say why ----------------------------------------------------------------------------
mkdir "$tunes/sub"
save_as sub/Song
roads_wait_log "   Saved tunes/sub/Song.png" 10
rm -rf "$tunes/sub"
e2e_key ctrl+s
expect_message "Could not save tunes/sub/Song.png: the file or its folder does not exist"

ln -s Loop.png "$tunes/Loop.png"
save_as Loop
roads_wait_box                # the replace question; the message follows it at once
e2e_key alt+y
e2e_wait_gone "$E2E_BOX"
expect_message "Could not save tunes/Loop.png: its symbolic links go round in a loop"

printf 'not a picture' >"$tunes/Broken.png"
e2e_key ctrl+l
e2e_submit_file_dialog "$OPEN_TITLE" Broken.png
expect_message "Could not load tunes/Broken.png: it is not a PNG picture, or it is damaged"

disk="$tunes/disk"
mkdir "$disk"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
    trap 'umount -l "$disk" 2>/dev/null; e2e_cleanup' EXIT
    save_as disk/Song
    roads_wait_log "   Saved tunes/disk/Song.png" 10
    cp "$disk/Song.png" "$E2E_TMP/disk-song.png"
    dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null
    e2e_key ctrl+s
    expect_message "Could not save tunes/disk/Song.png: the disk is full"
    rm "$disk/filler"
    mount -o remount,ro "$disk"
    e2e_key ctrl+s
    expect_message "Could not save tunes/disk/Song.png: the file system is read-only"
    roads_check 'cmp -s "$disk/Song.png" "$E2E_TMP/disk-song.png"' "a refused save changed tunes/disk/Song.png"
    umount "$disk"
else
    echo "SKIP: a full disk and a read-only file system (mounting a memory disk needs the superuser)"
fi
e2e_key Escape
roads_wait_quit

# ---- The longest path ------------------------------------------------------------------------------
roads_fresh_copy
tunes="$E2E_PROGRAM/tunes"
segment=$(printf 'd%.0s' $(seq 200))
name=""
while [ $((${#name} + 201 + 3 + 10)) -le $LONGEST_PATH ]; do name="$name$segment/"; done
rest=$((LONGEST_PATH - ${#name} - 3 - 10 - 1))
name="$name$(printf 'e%.0s' $(seq $rest))/sss"   # a short file name: a temporary name beside it would pass the limit
roads_check '[ ${#name} -eq $((LONGEST_PATH - 10)) ]' "the long name has ${#name} bytes"
# Only a path relative to the song folder fits within the limit, here as in the program.
mkdir -p "$tunes/$(dirname "$name")"
(cd "$tunes" && roads_write_song "$name.png" 20) || roads_fail "the song at the longest path could not be made"
roads_settings "TUNE=$name" "DEBUG=1"
roads_start
roads_wait_status "Note " 10 long-editing
roads_wait_log "   Loaded tunes/$name.png" 10
e2e_key q
roads_wait_grid_text "$(roads_channel_x 0)" 0 1 "$ROADS_ORANGE" "C-4" 10 long-typed
e2e_key ctrl+s
roads_wait_log "   Saved tunes/$name.png" 10
e2e_key Escape
roads_wait_quit
roads_check '[ "$(cd "$tunes" && values_of "$name.png")" = "$(printf "0 13\n1 30\ncount 2")" ]' "the song at the longest path was not saved"
roads_check '[ -z "$(find "$tunes" -name ".ostinade*")" ]' "the save left a temporary file"

# ---- Two programs in one folder start song play together --------------------------------------------
# Each program holds a busy song of its own (so its scratch image takes a while to write); both
# start and stop song play together, round after round; then each saves its song under a new
# name, which must be its own song still.
roads_fresh_copy
tunes="$E2E_PROGRAM/tunes"
roads_write_song "$tunes/One.png" 1 1
roads_write_song "$tunes/Two.png" 2 2
roads_settings "TUNE=One"
# Both programs beside each other would record into one file: they play to no device.
SDL_AUDIODRIVER=dummy roads_start
one_pid=$E2E_PID one_window=$E2E_WINDOW
trap 'kill "$one_pid" 2>/dev/null; umount -l "${disk:-}" 2>/dev/null; e2e_cleanup' EXIT
roads_wait_status "Note " 10 one-editing
# While another process holds the song folder's lock, a song start waits with its scratch image.
roads_write_song "$tunes/_Play.png" 3
cp "$tunes/_Play.png" "$E2E_TMP/held.png"
flock "$tunes" sleep "$HELD_SECONDS" &
holder=$!
sleep 0.3
e2e_click $PLAY_SONG_X $PLAY_SONG_Y
sleep 1
roads_check 'cmp -s "$tunes/_Play.png" "$E2E_TMP/held.png"' "the song start wrote its scratch image while the folder was locked"
wait "$holder"
roads_wait '[ "$(values_of "$tunes/_Play.png")" = "$(values_of "$tunes/One.png")" ]' 10 \
    "the song start did not write its scratch image once the lock was free"
roads_wait_status "Playing Song" 10 one-playing
e2e_click $PLAY_SONG_X $PLAY_SONG_Y
roads_wait_status "Note " 10 one-stopped
roads_settings "TUNE=Two"
E2E_OTHER_WINDOWS=$one_window
SDL_AUDIODRIVER=dummy roads_start
two_pid=$E2E_PID two_window=$E2E_WINDOW
roads_wait_status "Note " 10 two-editing
# Side by side, each play-song icon clear of the other window.
xdotool windowmove "$one_window" 0 0 windowmove "$two_window" 224 168
sleep 0.5
click_both() {
    xdotool mousemove --window "$one_window" $PLAY_SONG_X $PLAY_SONG_Y click 1 \
        mousemove --window "$two_window" $PLAY_SONG_X $PLAY_SONG_Y click 1
}
for round in $(seq $ROUNDS); do
    click_both   # both start
    sleep 0.3
    click_both   # both stop
    sleep 0.2
done
for which in one two; do
    eval "E2E_WINDOW=\$${which}_window E2E_PID=\$${which}_pid"
    E2E_OTHER_WINDOWS=$(printf '%s\n' "$one_window" "$two_window" | grep -v -x "$E2E_WINDOW")
    xdotool mousemove --window "$E2E_WINDOW" 400 300
    xdotool windowfocus "$E2E_WINDOW"
    e2e_wait_focus "$E2E_WINDOW"
    e2e_key ctrl+a
    e2e_answer_file_dialog "$SAVE_TITLE" "$which-after"
    e2e_wait_file "$tunes/$which-after.png"
done
for which in One Two; do
    after="$tunes/$(tr 'OT' 'ot' <<<"$which")-after.png"
    roads_check '[ "$(values_of "$after")" = "$(values_of "$tunes/$which.png")" ]' \
        "the program started on $which holds another song after $ROUNDS song starts beside the other"
done
kill "$one_pid" "$two_pid" 2>/dev/null
wait "$one_pid" "$two_pid" 2>/dev/null
E2E_PID=""

echo "PASS: song files"
