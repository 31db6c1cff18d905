#!/usr/bin/env bash
# What Ctrl+S does with the file it replaces, through the real program: a song whose file name
# takes 250 bytes saves, byte for byte as the same song under a short name; the program killed
# again and again in the middle of saving a busy song leaves the song whole and, after the next
# save, no stray file; a song that is a link to a FIFO or to a device node is refused with the
# message box and the node stays; a writable song in a folder that takes no new file is refused
# with the message box and stays as it was.
# Usage: save_targets_e2e.sh PROGRAM_DIR BUILD_DIR
set -u
source "$(dirname "$0")/support/e2e.sh"
source "$(dirname "$0")/support/roads.sh"
roads_init "${1:?program folder}" "${2:?build folder}" save_targets

LONG_NAME=$(printf 'L%.0s' $(seq 246))   # with ".png", 250 bytes: the longest names must save
KILLS=8
SAVES_PER_RUN=12                         # Ctrl+S after Ctrl+S: the program is saving most of the time
KILL_DELAY_STEP=0.04                     # seconds; kills land anywhere in the saves
KILL_DELAY_STEPS=7

roads_fresh_copy
tunes="$E2E_PROGRAM/tunes"

# Starts the program on the song named $1, with a fresh log.
start_on() {
    roads_settings "TUNE=$1" "DEBUG=1"
    rm -f "$E2E_PROGRAM/debug.txt"
    roads_start
    roads_wait_status "Note " 10 "editing-$2"
}

quit() {
    e2e_key Escape
    roads_wait_quit
}

# ---- A name of 250 bytes ---------------------------------------------------------------------
before=$(ls -A "$tunes")
start_on "$LONG_NAME" long
roads_type_c4_d4 "$(roads_channel_x 0)"
e2e_key ctrl+s
roads_wait_log "   Saved tunes/$LONG_NAME.png" 10
e2e_key ctrl+a
e2e_answer_file_dialog "Save Duvov-Ove" "Short"
roads_wait_log "   Saved tunes/Short.png" 10
quit
roads_check 'cmp -s "$tunes/$LONG_NAME.png" "$tunes/Short.png"' "the long-named song differs from the same song saved as Short"
roads_png "$tunes/$LONG_NAME.png" --nonzero >"$E2E_TMP/long.values" || roads_fail "the long-named song does not decode"
roads_check '[ "$(cat "$E2E_TMP/long.values")" = "$(printf "0 13\n1 30\n8 15\n9 30\ncount 4")" ]' \
    "the long-named song holds $(tr '\n' ' ' <"$E2E_TMP/long.values"), not the typed notes"
roads_check '[ "$(ls -A "$tunes")" = "$(printf "%s\n" $before "$LONG_NAME.png" Short.png | sort)" ]' \
    "the song folder holds more than the two songs: $(ls -A "$tunes" | tr '\n' ' ')"
rm "$tunes/$LONG_NAME.png" "$tunes/Short.png"

# ---- Saves killed half-way -------------------------------------------------------------------
# A busy song: every value varied, so its picture takes a while to write.
"$ROADS_PYTHON" - "$tunes/Busy.png" <<'EOF'
import random, struct, sys, zlib
random.seed(7)
side = 512
rows = b"".join(b"\0" + b"".join(bytes((0, 0, random.randrange(32) * 8, 255)) for _ in range(side)) for _ in range(side))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
EOF
roads_png "$tunes/Busy.png" --nonzero >"$E2E_TMP/busy.values"
# Saved once in full, the song is written as the same bytes by every later save.
start_on Busy first-save
e2e_key ctrl+s
roads_wait_log "   Saved tunes/Busy.png" 20
quit
roads_png "$tunes/Busy.png" --nonzero >"$E2E_TMP/saved.values"
roads_check 'cmp -s "$E2E_TMP/busy.values" "$E2E_TMP/saved.values"' "the busy song was saved with other values"
cp "$tunes/Busy.png" "$E2E_TMP/busy.png"
before=$(ls -A "$tunes")
halfway=0
for kill in $(seq 0 $((KILLS - 1))); do
    start_on Busy "kill-$kill"
    e2e_key $(printf 'ctrl+s %.0s' $(seq $SAVES_PER_RUN)) &
    keys=$!
    roads_wait_log "Saving tunes/Busy.png" 10
    sleep "$(awk "BEGIN { print $kill % $KILL_DELAY_STEPS * $KILL_DELAY_STEP }")"
    program=$(pgrep -P "$E2E_PID" -x ostinade)
    [ -n "$program" ] && kill -9 "$program"
    wait "$E2E_PID" 2>/dev/null
    E2E_PID=""
    wait "$keys"  # no key of this run may reach the next one
    begun=$(grep -c ":> Saving tunes/Busy.png" "$E2E_PROGRAM/debug.txt")
    ended=$(grep -c ":>    Saved tunes/Busy.png" "$E2E_PROGRAM/debug.txt")
    [ "$begun" -gt "$ended" ] && halfway=$((halfway + 1))
    roads_check 'cmp -s "$tunes/Busy.png" "$E2E_TMP/busy.png"' "kill $kill left tunes/Busy.png broken"
done
echo "$halfway of $KILLS kills landed before the save had ended"
start_on Busy after-kills
e2e_key ctrl+s
roads_wait_log "   Saved tunes/Busy.png" 20
quit
roads_check '[ "$(ls -A "$tunes")" = "$before" ]' "the kills left stray files: $(ls -A "$tunes" | tr '\n' ' ')"
roads_check 'cmp -s "$tunes/Busy.png" "$E2E_TMP/busy.png"' "the busy song saved after the kills differs"
rm "$tunes/Busy.png"

# ---- Links to a FIFO and to a device node ----------------------------------------------------
# The superuser would replace the real /dev/null if the save went wrong: it gets a node of its
# own, which the song's link leads to as it would to /dev/null. The link is made once the
# program runs: a start song that is there but cannot be read starts the editor as "New".
mkfifo "$E2E_TMP/pipe"
declare -A nodes=([Pipe]="$E2E_TMP/pipe")
linked="Pipe Null"
if [ "$(id -u)" -ne 0 ]; then
    nodes[Null]=/dev/null
elif mknod "$E2E_TMP/null" c 1 3 2>/dev/null; then
    nodes[Null]="$E2E_TMP/null"
else
    echo "SKIP: a song linked to a device node (no device node can be made here)"
    linked=Pipe
fi
for song in $linked; do
    node=${nodes[$song]}
    type=$(stat -c %F "$node")
    start_on "$song" "$song"
    ln -s "$node" "$tunes/$song.png"
    e2e_key ctrl+s
    e2e_dismiss_message
    roads_wait_log "   Save failed tunes/$song.png" 10
    quit
    roads_check '[ -L "$tunes/$song.png" ] && [ "$(readlink "$tunes/$song.png")" = "$node" ]' "tunes/$song.png is no longer the link"
    roads_check '[ "$(stat -c %F "$node")" = "$type" ]' "the $type behind tunes/$song.png became a $(stat -c %F "$node")"
done
rm -f "$tunes/Pipe.png" "$tunes/Null.png"

# ---- A writable song in a folder that takes no new file --------------------------------------
# The superuser writes into any folder whatever its mode, but not into an immutable one.
start_on Kept kept
e2e_key q
roads_wait_grid_text $(roads_channel_x 0) 0 1 $ROADS_ORANGE "C-4" 10 kept-typed
e2e_key ctrl+s
roads_wait_log "   Saved tunes/Kept.png" 10
cp "$tunes/Kept.png" "$E2E_TMP/kept.png"
e2e_key w
roads_wait_grid_text $(roads_channel_x 0) 1 2 $ROADS_ORANGE "D-4" 10 kept-changed
before=$(ls -A "$tunes")
if [ "$(id -u)" -eq 0 ]; then
    chattr +i "$tunes" 2>/dev/null || { quit; echo "SKIP: the folder's file system has no immutable folders, which the superuser needs"; exit 0; }
    trap 'chattr -i "$tunes" 2>/dev/null; e2e_cleanup' EXIT
else
    chmod a-w "$tunes"
fi
roads_check '[ -w "$tunes/Kept.png" ]' "tunes/Kept.png is not writable"
e2e_key ctrl+s
e2e_dismiss_message
roads_wait_log "   Save failed tunes/Kept.png" 10
[ "$(id -u)" -eq 0 ] && chattr -i "$tunes" || chmod u+w "$tunes"
quit
roads_check 'cmp -s "$tunes/Kept.png" "$E2E_TMP/kept.png"' "the refused save changed tunes/Kept.png"
roads_check '[ "$(ls -A "$tunes")" = "$before" ]' "the refused save left files: $(ls -A "$tunes" | tr '\n' ' ')"
echo "PASS: save targets"
