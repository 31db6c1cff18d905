# Steps shared by the end-to-end roads (a key press, pattern play, song play, save and load):
# source e2e.sh, then this file, then call `roads_init PROGRAM_DIR BUILD_DIR NAME`.
#
#   roads_init PROGRAM BUILD NAME   e2e_init with SDL's disk audio; screenshots kept in
#                                   BUILD/e2e-output/NAME for a look after a run
#   roads_fresh_copy                e2e_fresh_copy as shipped: the settings file of the source
#                                   tree and only the demo song in tunes/, whatever a user has
#                                   changed in the build's program folder
#   roads_settings KEY=VALUE...     sets keys of the fresh copy's Ostinade.ini (the line of a
#                                   key is replaced, a new key appended; every other line stays)
#   roads_start                     e2e_start with a recording of its own: ROADS_AUDIO
#   roads_audio_frames              stereo frames recorded so far
#   roads_wait_audio_frames N SECS  until at least N frames are recorded
#   roads_wait COND SECS MESSAGE    polls the test command COND until it holds
#   roads_poll COND SECS WHAT       the same, returning 1 when SECS pass (for a message of one's own)
#   roads_wait_log TEXT SECS        until debug.txt holds a line containing TEXT
#   roads_shot NAME                 screenshot of the program window: ROADS_SHOT (a PPM)
#   roads_text X Y COUNT RRGGBB [ROWS]  the text drawn in that colour at (X, Y), read from
#                                   ROADS_SHOT (only the top ROWS rows of its cells compared)
#   roads_cursor_text X COUNT RRGGBB    the same on the cursor row
#   roads_row_number                the cursor row's number, as the grid shows it
#   roads_grid_text X ROW CURSOR_ROW COUNT RRGGBB   the same on any grid row
#   roads_wait_grid_text X ROW CURSOR_ROW RRGGBB TEXT SECS [NAME]
#   roads_wait_text X Y RRGGBB TEXT SECS [NAME [ROWS]]  shoots until that text is read there
#   roads_wait_status TEXT SECS / roads_status_text COUNT   the status bar's text
#   roads_row_y ROW CURSOR_ROW / roads_channel_x CH / roads_field_x CH COLUMN   grid positions
#   roads_type_c4_d4 NOTE_X [NAME]  Q then W from row 0 of the cursor's channel, each seen in
#                                   the grid before the next key
#   roads_count X Y W H RRGGBB      pixels of that colour in a rectangle of ROADS_SHOT
#   roads_diff SHOT1 SHOT2 X Y W H  pixels that differ between two shots
#   roads_probe / roads_png ARGS    audio_probe.py / png_values.py
#   roads_write_song PATH VALUE [SEED]  a song picture whose song index 0 holds VALUE (the note
#                                   of row 0, channel 0); with SEED every other value is drawn
#                                   from that seed too: a busy song
#   roads_box_window                the window of the program's title that is not the program
#                                   window (a message box or a question), or nothing
#   roads_wait_box                  waits for that box and its focus: E2E_BOX
#   roads_answer_question yes|no    answers the question box
#   roads_fail / roads_check        e2e_fail / e2e_check that keep the last screenshot first
#
# The grid's geometry and the screen's colours come from the program itself: roads_init runs
# BUILD/print_screen_layout, whose NAME=VALUE lines become ROADS_NAME. Rows are ROADS_ROW_PITCH
# apart with the cursor row's text top at ROADS_CURSOR_Y and the cursor-row band's top at
# ROADS_BAND_TOP; row numbers stand at x ROADS_ROW_NUMBER_X; channel ch starts at x ROADS_CHANNEL_X0
# + ROADS_CHANNEL_PITCH ch, its volume and effect fields ROADS_COLUMN_PITCH and twice that further.
# Colours (RRGGBB): ROADS_WHITE (the field under the cursor), ROADS_YELLOW (the cursor row of the
# cursor channel), ROADS_ORANGE (a filled cell of the cursor channel), ROADS_BLUE (a filled cell
# of another channel), ROADS_PANEL (the panel's background), ROADS_LABEL (white panel text under
# an idle hover box); ROADS_CURSOR_ROWS and ROADS_GRID_ROWS are the text rows of the cursor row
# above the cursor box's lower edge and of any other row above the next row's text.
# ROADS_SCREEN_WIDTH and ROADS_SCREEN_HEIGHT are the window's size, ROADS_PANEL_HEIGHT the
# control panel's across its top; ROADS_FILE_LABEL_X and
# ROADS_FILE_LABEL_Y the file-name label's text top left; ROADS_STATUS_X and ROADS_STATUS_Y the
# status bar's, with ROADS_STATUS_ROWS of its text rows inside the window.

ROADS_SUPPORT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROADS_SOURCE_DIR=$(cd "$ROADS_SUPPORT_DIR/../../.." && pwd)
ROADS_RATE=48000                # frames per second of the recording
ROADS_FRAME_BYTES=8             # stereo 32-bit float
ROADS_BLACK=000000              # the cleared screen and the status bar's text

# Under pyenv and similar the bare python3 is a slow shim; the system's own starts at once.
if [ -x /usr/bin/python3 ]; then ROADS_PYTHON=/usr/bin/python3; else ROADS_PYTHON=python3; fi

roads_init() {
    local program=${1:?roads_init PROGRAM_DIR BUILD_DIR NAME} build=${2:?build folder} name=${3:?name}
    export SDL_AUDIODRIVER=disk
    # Python comes with GTK's development packages, which the build needs anyway.
    command -v "$ROADS_PYTHON" >/dev/null 2>&1 || { echo "FAIL: python3 is not installed" >&2; exit 1; }
    e2e_init "$program"
    ROADS_BUILD="$build"
    roads_load_layout "$build"
    ROADS_FONT="$build/generated/font8x16.h"
    [ -f "$ROADS_FONT" ] || e2e_fail "no font table at $ROADS_FONT (build the program first)"
    ROADS_OUT="$build/e2e-output/$name"
    rm -rf "$ROADS_OUT"
    mkdir -p "$ROADS_OUT"
    ROADS_SHOT=""
}

# Sets ROADS_NAME for every NAME=VALUE line of BUILD/print_screen_layout.
roads_load_layout() {
    local tool="$1/print_screen_layout" name value
    [ -x "$tool" ] || e2e_fail "no $tool (build the program first)"
    ROADS_LAYOUT="$E2E_TMP/screen-layout"
    "$tool" >"$ROADS_LAYOUT" || e2e_fail "$tool failed"
    while IFS='=' read -r name value; do
        [[ $name =~ ^[A-Z][A-Z0-9_]*$ && $value =~ ^[0-9A-F]+$ ]] || e2e_fail "$tool printed '$name=$value'"
        printf -v "ROADS_$name" '%s' "$value"
    done <"$ROADS_LAYOUT"
}

roads_fail() {
    if [ -n "${ROADS_SHOT:-}" ] && [ -f "$ROADS_SHOT" ]; then
        e2e_convert "$ROADS_SHOT" "$ROADS_OUT/last-shot.png" 2>/dev/null &&
            echo "last screenshot: $ROADS_OUT/last-shot.png" >&2
    fi
    if [ -n "${E2E_PROGRAM:-}" ] && [ -f "$E2E_PROGRAM/debug.txt" ]; then
        cp "$E2E_PROGRAM/debug.txt" "$ROADS_OUT/debug.txt"
        echo "--- debug.txt ---" >&2
        tail -n 20 "$E2E_PROGRAM/debug.txt" | tr -d '\r' >&2
    fi
    e2e_fail "$@"
}

roads_check() {
    local condition=$1
    shift
    eval "$condition" || roads_fail "$*"
}

roads_fresh_copy() {
    e2e_fresh_copy
    local shipped="$ROADS_SOURCE_DIR/data/Ostinade.ini" demo="${ROADS_BUILD:-}/make_demo_song"
    [ -f "$shipped" ] && cp "$shipped" "$E2E_PROGRAM/Ostinade.ini"
    if [ -x "$demo" ]; then
        rm -rf "$E2E_PROGRAM/tunes"
        mkdir "$E2E_PROGRAM/tunes"
        "$demo" --if-missing "$E2E_PROGRAM" >/dev/null || e2e_fail "the demo song could not be written"
    fi
}

roads_probe() { "$ROADS_PYTHON" "$ROADS_SUPPORT_DIR/audio_probe.py" "$@"; }
roads_png() { ROADS_LAYOUT="$ROADS_LAYOUT" "$ROADS_PYTHON" "$ROADS_SUPPORT_DIR/png_values.py" "$@"; }
roads_screen() { "$ROADS_PYTHON" "$ROADS_SUPPORT_DIR/screen.py" "$@"; }

roads_write_song() {
    "$ROADS_PYTHON" - "$1" "$2" "${3:-}" <<'EOF'
import random, struct, sys, zlib
path, value, seed = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rng = random.Random(int(seed)) if seed else None
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
rows = b""
for y in range(512):
    line = bytearray(b"\x00\x00\x00\xff" * 512)
    if rng:
        line[2::4] = bytes(rng.randrange(32) * 8 for _ in range(512))
    if y == 0:
        line[2] = value * 8
    rows += b"\x00" + bytes(line)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 512, 512, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 5)) + chunk(b"IEND", b"")
open(path, "wb").write(png)
EOF
}

roads_settings() {
    local file="$E2E_PROGRAM/Ostinade.ini" pair
    [ -f "$file" ] || : >"$file"
    for pair in "$@"; do
        "$ROADS_PYTHON" - "$file" "$pair" <<'EOF'
import sys
path, pair = sys.argv[1], sys.argv[2]
key = pair.split("=", 1)[0].strip().upper()
lines = open(path, "rb").read().decode("latin-1").replace("\r", "").split("\n")
if lines and lines[-1] == "":
    lines.pop()
kept = [l for l in lines if l.split("=", 1)[0].strip().upper() != key]
at = next((i for i, l in enumerate(lines) if l.split("=", 1)[0].strip().upper() == key), len(kept))
kept.insert(min(at, len(kept)), pair)
open(path, "wb").write(("\n".join(kept) + "\n").encode("latin-1"))
EOF
    done
}

roads_start() {
    [ -n "${E2E_PROGRAM:-}" ] || e2e_fresh_copy
    ROADS_AUDIO="$E2E_TMP/audio-$E2E_RUNS.raw"
    export SDL_DISKAUDIOFILE="$ROADS_AUDIO"
    e2e_start "$@"
}

roads_audio_frames() {
    local bytes
    bytes=$(stat -c %s "$ROADS_AUDIO" 2>/dev/null || echo 0)
    echo $((bytes / ROADS_FRAME_BYTES))
}

# Polls COND until it holds (0) or SECS pass (1); the program ending meanwhile fails the run.
roads_poll() {
    local condition=$1 seconds=$2 what=$3
    local deadline=$(e2e_deadline "$seconds")
    until eval "$condition"; do
        if [ -n "$E2E_PID" ] && ! kill -0 "$E2E_PID" 2>/dev/null; then
            roads_fail "the program ended while waiting: $what"
        fi
        [ $SECONDS -lt $deadline ] || return 1
        sleep "$E2E_POLL_SECONDS"
    done
}

roads_wait() {
    local condition=$1 seconds=$2
    shift 2
    roads_poll "$condition" "$seconds" "$*" || roads_fail "$* (waited $seconds s)"
}

roads_wait_audio_frames() {
    roads_wait "[ \$(roads_audio_frames) -ge $1 ]" "$2" "the recording did not reach $1 frames"
}

roads_log_has() {
    grep -qF -- "$1" "$E2E_PROGRAM/debug.txt" 2>/dev/null
}

roads_wait_log() {
    local text=$1
    roads_wait 'roads_log_has "$text"' "$2" "debug.txt never held '$text'"
}

roads_shot() {
    ROADS_SHOT="$E2E_TMP/${1:-shot}.ppm"
    e2e_screenshot "$ROADS_SHOT"
}

roads_keep_shot() {
    e2e_convert "$ROADS_SHOT" "$ROADS_OUT/$1.png" 2>/dev/null || true
}

roads_text() {
    roads_screen text "$ROADS_SHOT" "$ROADS_FONT" "$@"
}

# On the cursor row the cursor box's lower edge runs through the bottom row of the text cells.
roads_cursor_text() {
    roads_screen text "$ROADS_SHOT" "$ROADS_FONT" "$1" "$ROADS_CURSOR_Y" "$2" "$3" "$ROADS_CURSOR_ROWS"
}

# The cursor row's number, as the grid shows it left of the channels.
roads_row_number() {
    roads_cursor_text "$ROADS_ROW_NUMBER_X" 2 "$ROADS_WHITE"
}

roads_count() {
    roads_screen count "$ROADS_SHOT" "$@"
}

roads_diff() {
    roads_screen diff "$@"
}

roads_grid_text() {
    roads_screen text "$ROADS_SHOT" "$ROADS_FONT" "$1" "$(roads_row_y "$2" "$3")" "$4" "$5" "$ROADS_GRID_ROWS"
}

roads_wait_grid_text() {
    roads_wait_text "$1" "$(roads_row_y "$2" "$3")" "$4" "$5" "$6" "${7:-grid}" "$ROADS_GRID_ROWS"
}

# roads_text_shows X Y COLOUR TEXT NAME ROWS: a new shot NAME reads TEXT there; ROADS_READ holds
# what was read.
roads_text_shows() {
    roads_shot "$5"
    ROADS_READ=$(roads_text "$1" "$2" "${#4}" "$3" "$6")
    [ "$ROADS_READ" = "$4" ]
}

# Shoots until TEXT is read at (X, Y) in COLOUR; ROADS_READ holds what was read last.
roads_wait_text() {
    local x=$1 y=$2 colour=$3 text=$4 seconds=$5 name=${6:-wait} rows=${7:-16} shows
    printf -v shows 'roads_text_shows %q %q %q %q %q %q' "$x" "$y" "$colour" "$text" "$name" "$rows"
    roads_poll "$shows" "$seconds" "'$text' at ($x, $y)" ||
        roads_fail "'$text' never showed at ($x, $y) in $colour; read '$ROADS_READ'"
}

roads_row_y() {
    # roads_row_y ROW CURSOR_ROW: the text top of a grid row
    echo $((ROADS_CURSOR_Y + ROADS_ROW_PITCH * ($1 - $2)))
}

roads_channel_x() {
    echo $((ROADS_CHANNEL_X0 + ROADS_CHANNEL_PITCH * $1))
}

# roads_field_x CHANNEL COLUMN: the left of a field's text (column 0 note, 1 volume, 2 effect)
roads_field_x() {
    echo $((ROADS_CHANNEL_X0 + ROADS_CHANNEL_PITCH * $1 + ROADS_COLUMN_PITCH * $2))
}

# The status bar's text, black; the window ends ROADS_STATUS_ROWS pixel rows below its top.
roads_status_text() {
    roads_text "$ROADS_STATUS_X" "$ROADS_STATUS_Y" "$1" "$ROADS_BLACK" "$ROADS_STATUS_ROWS"
}

# Each note is seen in the grid before the next key goes, so a failure names the key that went
# astray (key_order_e2e types notes with no delay at all).
roads_type_c4_d4() {
    local x=${1:?roads_type_c4_d4 NOTE_X [NAME]} name=${2:-typed}
    e2e_key q
    roads_wait_grid_text "$x" 0 1 "$ROADS_ORANGE" "C-4" 10 "$name-first"
    e2e_key w
    roads_wait_grid_text "$x" 1 2 "$ROADS_ORANGE" "D-4" 10 "$name"
}

roads_wait_status() {
    roads_wait_text "$ROADS_STATUS_X" "$ROADS_STATUS_Y" "$ROADS_BLACK" "$1" "$2" "${3:-status}" "$ROADS_STATUS_ROWS"
}

roads_wait_quit() {
    e2e_wait_exit "${1:-$E2E_EXIT_TIMEOUT}" || roads_fail "the program did not end"
    roads_check '[ "$E2E_EXIT" -eq 0 ]' "the program ended with exit code $E2E_EXIT"
}

# The window of the program's title that is not the program window: a message box or a question.
roads_box_window() {
    xdotool search --onlyvisible --name '^Ostinade$' 2>/dev/null | grep -v -x "$E2E_WINDOW" | head -n 1
}

roads_wait_box() {
    roads_wait '[ -n "$(roads_box_window)" ]' 10 "no box over the program window"
    E2E_BOX=$(roads_box_window)
    e2e_wait_focus "$E2E_BOX"
}

# Answers the replace question: Escape for No, Alt+Y for Yes (Enter would take the default, No).
roads_answer_question() {
    roads_wait_box
    roads_check 'xdotool getwindowname "$E2E_BOX" >/dev/null' "the question box has no name"
    if [ "$1" = yes ]; then e2e_key alt+y; else e2e_key Escape; fi
    e2e_wait_gone "$E2E_BOX"
    e2e_wait_focus "$E2E_WINDOW"
}
