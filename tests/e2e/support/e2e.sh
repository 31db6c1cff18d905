# Helpers for the end-to-end runs of the real program under Xvfb. An e2e script sources this
# file and calls `e2e_init PROGRAM_DIR` first (PROGRAM_DIR: the built program folder, the
# script's $1). Everything started from here is ended when the script exits, however it exits.
#
#   e2e_init DIR            tools, a private X server, HOME and runtime folders, the xclose tool
#   e2e_fresh_copy          E2E_PROGRAM := a new copy of the program folder
#   e2e_start [ARGS]        starts E2E_PROGRAM's program; E2E_PID, E2E_WINDOW (its window id)
#   e2e_wait_window NAME    E2E_FOUND := id of the visible window whose title is exactly NAME
#                           (not one of E2E_OTHER_WINDOWS, the windows of other programs)
#   e2e_key KEY...          xdotool key names ("Escape", "ctrl+s", ...), typed as a user types:
#                           into the window that has the keyboard focus (a dialog while one is
#                           open), so the runs also prove where the focus is
#   e2e_key_to WINDOW KEY...  the same, sent to that window whatever has the focus
#   e2e_fast WORD...        xdotool commands chained with no delay anywhere ("key q keydown ctrl
#                           key s keyup ctrl"): a fast hand, several key events in one frame
#   e2e_hold KEYS SECONDS   holds a key combination down for that long, then lets go
#   e2e_type TEXT           types text into the focused window (a dialog's entry)
#   e2e_move X Y / e2e_click X Y [BUTTON]   pointer in window pixels; 1 left, 3 right
#   e2e_screenshot FILE     the program window as a PNG
#   e2e_pixel FILE X Y      prints the pixel as RRGGBB (upper-case hex)
#   e2e_size FILE           prints WIDTHxHEIGHT of a picture
#   e2e_window_pixel X Y    prints the window's pixel as RRGGBB, read from the X server (fast)
#   e2e_wait_pixel X Y RRGGBB [SECS]  waits until the window shows that colour there
#   e2e_same_pixels A B     true when two pictures hold the same pixels (metadata aside)
#   e2e_request_close       asks the window to close, as a close box does
#   e2e_wait_focus WINDOW   waits until that window has the keyboard focus
#   e2e_wait_gone WINDOW    waits until that window is no longer shown
#   e2e_return_until_gone WINDOW  presses Enter in that dialog; should it stay, again, and
#                           prints what the dialog received
#   e2e_note TEXT           a line of the script's own in the program's output, timed
#   e2e_wait_file PATH      waits until that file exists and is not empty
#   e2e_answer_file_dialog TITLE TEXT   in the file dialog of that title: types TEXT as the
#                           name (nothing when empty) and presses Enter, or Escape when TEXT is
#                           "--cancel"; waits until the program has the keyboard back
#   e2e_submit_file_dialog TITLE TEXT   the same up to the dialog's closing, for a box that
#                           follows it (a question, a message)
#   e2e_dismiss_message     presses OK on the message box over the program window (waits for
#                           it, then for the keyboard to come back); E2E_MESSAGE := its window id
#   e2e_wait_exit [SECS]    waits for the program; E2E_EXIT := its exit code (killed: 124)
#   e2e_check COND MESSAGE  fails the script with MESSAGE unless the test command COND holds
#   e2e_fail MESSAGE        fails the script
#
# Sound: SDL_AUDIODRIVER is dummy unless the script sets it before e2e_init; after e2e_init,
# e2e_record_audio makes the next program started write what it plays to E2E_AUDIO (raw
# samples in the device's format, through SDL's disk driver).

E2E_SUPPORT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_DISPLAY_TOOLS=(Xvfb xdotool)     # without them there is no run: the script skips
E2E_OTHER_TOOLS=(import cc timeout)   # scripts/deps installs them with the others
E2E_WINDOW_TIMEOUT=${E2E_WINDOW_TIMEOUT:-15}  # seconds for a window to appear
E2E_EXIT_TIMEOUT=${E2E_EXIT_TIMEOUT:-10}      # seconds for the program to end when asked
E2E_PROGRAM_LIMIT=${E2E_PROGRAM_LIMIT:-120}   # a run of the program never outlives this, whatever happens
E2E_DISPLAY_LIMIT=${E2E_DISPLAY_LIMIT:-900}   # nor does the X server, which serves every run of a script
# Waits stretch by this factor where the program runs slower (the sanitizer builds set it).
E2E_TIME_SCALE=${E2E_TIME_SCALE:-1}
E2E_KEY_DELAY_MS=30
E2E_POLL_SECONDS=0.05
E2E_PID=""
E2E_WINDOW=""
E2E_XVFB_PID=""
E2E_RUNS=0

e2e_fail() {
    echo "FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && echo "display: $(e2e_display_state)" >&2
    if [ -n "${E2E_FAILURE_SHOTS:-}" ] && [ -n "${DISPLAY:-}" ]; then
        mkdir -p "$E2E_FAILURE_SHOTS" && import -window root "$E2E_FAILURE_SHOTS/$(basename "$0" .sh)-$$.png" 2>/dev/null
    fi
    if [ -n "${E2E_LOG:-}" ] && [ -s "$E2E_LOG" ]; then
        echo "--- program output ($E2E_LOG) ---" >&2
        tail -n 40 "$E2E_LOG" >&2
    fi
    exit 1
}

e2e_check() {
    local condition=$1
    shift
    eval "$condition" || e2e_fail "$*"
}

# The SECONDS value at which a wait of that many seconds gives up.
e2e_deadline() {
    echo $((SECONDS + $1 * E2E_TIME_SCALE))
}

e2e_cleanup() {
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
    fi
    if [ -n "$E2E_XVFB_PID" ] && kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    if [ -n "${E2E_TMP:-}" ] && [ -d "$E2E_TMP" ]; then rm -rf "$E2E_TMP"; fi
}

# ImageMagick's own convert, not any stand-in earlier on the PATH.
e2e_convert() {
    if [ -x /usr/bin/convert ]; then /usr/bin/convert "$@"; else convert "$@"; fi
}

e2e_start_xvfb() {
    local display_file="$E2E_TMP/display"
    : >"$display_file"
    timeout -k 5 "$E2E_DISPLAY_LIMIT" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$display_file" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    local deadline=$(e2e_deadline 10)
    while ! grep -q '^[0-9][0-9]*$' "$display_file" 2>/dev/null; do
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
        [ $SECONDS -lt $deadline ] || e2e_fail "Xvfb gave no display number in time"
        sleep "$E2E_POLL_SECONDS"
    done
    export DISPLAY=":$(head -n 1 "$display_file")"
}

# A run of its own: no settings, caches or desktop services of the machine leak in.
e2e_private_environment() {
    export HOME="$E2E_TMP/home"
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export GSETTINGS_BACKEND=memory
    export GIO_USE_VFS=local
    export NO_AT_BRIDGE=1
    # A bus that is not there fails at once; without an address GLib might start one that outlives the run.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-session-bus"
    export GDK_BACKEND=x11
    # The dialogs write what they receive (mapped, focus, keys, response) to the program's
    # output, beside the keys this script notes there: a failure shows which side lost a key.
    export OSTINADE_DIALOG_TRACE=1
    export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-x11}
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    unset WAYLAND_DISPLAY
}

e2e_init() {
    E2E_SOURCE_PROGRAM=${1:?e2e_init needs the program folder}
    local tool
    for tool in "${E2E_DISPLAY_TOOLS[@]}"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (scripts/deps installs it)"
            exit 0
        fi
    done
    for tool in "${E2E_OTHER_TOOLS[@]}"; do
        command -v "$tool" >/dev/null 2>&1 || e2e_fail "$tool is not installed (scripts/deps installs it)"
    done
    [ -x "$E2E_SOURCE_PROGRAM/ostinade" ] || e2e_fail "no program at $E2E_SOURCE_PROGRAM/ostinade"
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/ostinade-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    e2e_private_environment
    e2e_start_xvfb
    E2E_XCLOSE="$E2E_TMP/xclose"
    E2E_XPIXEL="$E2E_TMP/xpixel"
    cc -O1 -o "$E2E_XCLOSE" "$E2E_SUPPORT_DIR/xclose.c" -lX11 || e2e_fail "cannot build xclose"
    cc -O1 -o "$E2E_XPIXEL" "$E2E_SUPPORT_DIR/xpixel.c" -lX11 || e2e_fail "cannot build xpixel"
}

e2e_record_audio() {
    export SDL_AUDIODRIVER=disk
    export E2E_AUDIO="$E2E_TMP/audio.raw"
    export SDL_DISKAUDIOFILE="$E2E_AUDIO"
}

e2e_fresh_copy() {
    E2E_RUNS=$((E2E_RUNS + 1))
    E2E_PROGRAM="$E2E_TMP/program-$E2E_RUNS"
    cp -r "$E2E_SOURCE_PROGRAM" "$E2E_PROGRAM"
}

# A window listed in E2E_OTHER_WINDOWS (ids, one a line) is passed over: another program's.
e2e_find_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -v -x -F -e "${E2E_OTHER_WINDOWS:-none}" | head -n 1
}

e2e_wait_window() {
    local name=$1 timeout=${2:-$E2E_WINDOW_TIMEOUT}
    local deadline=$(e2e_deadline "$timeout")
    E2E_FOUND=""
    while [ -z "$E2E_FOUND" ]; do
        E2E_FOUND=$(e2e_find_window "$name")
        [ -n "$E2E_FOUND" ] && break
        if [ -n "$E2E_PID" ] && ! kill -0 "$E2E_PID" 2>/dev/null; then
            wait "$E2E_PID"
            local code=$?
            E2E_PID=""
            e2e_fail "the program ended (exit code $code) before a window named '$name' appeared"
        fi
        [ $SECONDS -lt $deadline ] || e2e_fail "no window named '$name' within $timeout s"
        sleep "$E2E_POLL_SECONDS"
    done
}

e2e_start() {
    [ -n "${E2E_PROGRAM:-}" ] || e2e_fresh_copy
    E2E_LOG="$E2E_TMP/program-$E2E_RUNS.log"
    : >"$E2E_LOG"
    # Appending, so that e2e_note's lines and the program's interleave in the order written.
    timeout -k 5 "$E2E_PROGRAM_LIMIT" "$E2E_PROGRAM/ostinade" "$@" >>"$E2E_LOG" 2>&1 &
    E2E_PID=$!
    e2e_wait_window Ostinade
    E2E_WINDOW=$E2E_FOUND
    # Keys go where the pointer is when no window manager hands out the focus. A loaded server
    # can leave the first focus request unanswered, and keys typed then are lost: the focus is
    # asked for until the server reports it.
    xdotool mousemove --window "$E2E_WINDOW" 400 300
    local deadline=$(e2e_deadline "$E2E_WINDOW_TIMEOUT")
    until xdotool windowfocus "$E2E_WINDOW" 2>/dev/null && [ "$(e2e_focused_window)" = "$E2E_WINDOW" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "window $E2E_WINDOW did not take the keyboard focus (focus: $(e2e_focused_window))"
        sleep "$E2E_POLL_SECONDS"
    done
}

# Through the X server's test extension, like a keyboard: no window is named, so a window that
# closes in the middle of a combination (Alt+F4) leaves no key stuck down.
e2e_key() {
    xdotool key --delay "$E2E_KEY_DELAY_MS" "$@"
}

e2e_key_to() {
    local window=$1
    shift
    xdotool key --window "$window" --delay "$E2E_KEY_DELAY_MS" "$@"
}

e2e_fast() {
    local args=() word
    for word in "$@"; do
        case $word in
            key | keydown | keyup) args+=("$word" --delay 0) ;;
            *) args+=("$word") ;;
        esac
    done
    xdotool "${args[@]}"
}

e2e_hold() {
    local keys=$1 seconds=$2
    xdotool keydown "$keys"
    sleep "$seconds"
    xdotool keyup "$keys"
}

e2e_type() {
    xdotool type --delay "$E2E_KEY_DELAY_MS" "$1"
}

e2e_move() {
    xdotool mousemove --window "$E2E_WINDOW" "$1" "$2"
}

e2e_click() {
    xdotool mousemove --window "$E2E_WINDOW" "$1" "$2" click "${3:-1}"
}

e2e_screenshot() {
    import -window "${2:-$E2E_WINDOW}" "$1" || e2e_fail "no screenshot of window ${2:-$E2E_WINDOW}"
}

e2e_pixel() {
    e2e_convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -n 1 |
        tr -d '#' | tr 'a-f' 'A-F'
}

e2e_size() {
    e2e_convert "$1" -format '%wx%h' info:
}

e2e_window_pixel() {
    "$E2E_XPIXEL" "$E2E_WINDOW" "$1" "$2"
}

e2e_wait_pixel() {
    local x=$1 y=$2 want=$3 timeout=${4:-$E2E_WINDOW_TIMEOUT} got=""
    local deadline=$(e2e_deadline "$timeout")
    while :; do
        got=$(e2e_window_pixel "$x" "$y")
        [ "$got" = "$want" ] && return 0
        [ $SECONDS -lt $deadline ] || e2e_fail "pixel ($x, $y) is '$got', not $want, after $timeout s"
        sleep "$E2E_POLL_SECONDS"
    done
}

e2e_same_pixels() {
    [ "$(e2e_convert "$1" -depth 8 rgb:- | md5sum)" = "$(e2e_convert "$2" -depth 8 rgb:- | md5sum)" ]
}

e2e_request_close() {
    "$E2E_XCLOSE" "${1:-$E2E_WINDOW}" || e2e_fail "the close request could not be sent"
}

e2e_focused_window() {
    xdotool getwindowfocus 2>/dev/null
}

e2e_wait_focus() {
    local window=$1 timeout=${2:-$E2E_WINDOW_TIMEOUT}
    local deadline=$(e2e_deadline "$timeout")
    until [ "$(e2e_focused_window)" = "$window" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "window $window did not get the keyboard focus within $timeout s (focus: $(e2e_focused_window))"
        sleep "$E2E_POLL_SECONDS"
    done
}

e2e_wait_gone() {
    local window=$1 timeout=${2:-$E2E_WINDOW_TIMEOUT}
    local deadline=$(e2e_deadline "$timeout")
    while xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -q -x "$window"; do
        [ $SECONDS -lt $deadline ] || e2e_fail "window $window still shown after $timeout s (shown: $(e2e_shown_windows))"
        sleep "$E2E_POLL_SECONDS"
    done
}

# "id:name" of every window shown, for a failure to say which is in the way.
e2e_shown_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
        printf '%s:%s; ' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
    done
}

# Where the keyboard goes (the X server's focus, raw) and what is shown, for a failure to say.
e2e_display_state() {
    local focus
    focus=$(xdotool getwindowfocus -f 2>/dev/null)
    printf 'focus %s (%s); shown: %s' "$focus" "$(xdotool getwindowname "$focus" 2>/dev/null)" "$(e2e_shown_windows)"
}

# 0 when the window is gone within the seconds given, 1 when it is still shown.
e2e_gone_within() {
    local window=$1 deadline=$(e2e_deadline "$2")
    while xdotool search --onlyvisible --name '.*' 2>/dev/null | grep -q -x "$window"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep "$E2E_POLL_SECONDS"
    done
    return 0
}

e2e_wait_file() {
    local path=$1 timeout=${2:-$E2E_WINDOW_TIMEOUT}
    local deadline=$(e2e_deadline "$timeout")
    until [ -s "$path" ]; do
        [ $SECONDS -lt $deadline ] || e2e_fail "no file $path after $timeout s"
        sleep "$E2E_POLL_SECONDS"
    done
}

# In the Open dialog a typed name is GTK's search, and Enter opens the file only once the search
# shows it; the name is given that moment. (The Save dialog takes the Enter at once: window_e2e.)
readonly E2E_NAME_SETTLE_SECONDS=0.6
readonly E2E_ENTER_RETRY_SECONDS=4

e2e_submit_file_dialog() {
    local title=$1 text=$2
    e2e_wait_window "$title"
    local dialog=$E2E_FOUND
    e2e_wait_focus "$dialog"
    if [ "$text" = "--cancel" ]; then
        e2e_key Escape
    else
        [ -n "$text" ] && e2e_type "$text"
        sleep "$E2E_NAME_SETTLE_SECONDS"
        e2e_return_until_gone "$dialog"
    fi
    e2e_wait_gone "$dialog"
}

# A line of this script in the program's output, timed by the boot clock as the dialogs' are.
e2e_note() {
    local uptime
    read -r uptime _ </proc/uptime
    [ -n "${E2E_LOG:-}" ] && echo "test $uptime $*" >>"$E2E_LOG"
}

# One Enter closes a shown dialog. Should it stay, Enter is given again (at most twice) so the
# run goes on, and the dialog's own record of what it received is printed: whether the first
# Enter reached GTK at all says whether the test, the X server or GTK lost it.
e2e_return_until_gone() {
    local dialog=$1 tries=1
    e2e_note "Return to window $dialog"
    e2e_key Return
    while ! e2e_gone_within "$dialog" "$E2E_ENTER_RETRY_SECONDS" && [ $tries -lt 3 ]; do
        echo "NOTE: window $dialog stayed after Enter $tries; what it received:" >&2
        grep -E '^(dialog|test) ' "$E2E_LOG" | tail -n 12 >&2
        e2e_note "Return again to window $dialog"
        e2e_key Return
        tries=$((tries + 1))
    done
}

e2e_answer_file_dialog() {
    e2e_submit_file_dialog "$@"
    e2e_wait_focus "$E2E_WINDOW"
}

# The message box carries the program's title too; it is the one that is not the program window.
e2e_dismiss_message() {
    local deadline=$(e2e_deadline "$E2E_WINDOW_TIMEOUT") message=""
    while [ -z "$message" ]; do
        message=$(xdotool search --onlyvisible --name '^Ostinade$' 2>/dev/null | grep -v -x "$E2E_WINDOW" | head -n 1)
        [ -n "$message" ] && break
        [ $SECONDS -lt $deadline ] || e2e_fail "no message box within $E2E_WINDOW_TIMEOUT s"
        sleep "$E2E_POLL_SECONDS"
    done
    E2E_MESSAGE=$message
    e2e_wait_focus "$message"
    e2e_return_until_gone "$message"
    e2e_wait_gone "$message"
    e2e_wait_focus "$E2E_WINDOW"
}

e2e_wait_exit() {
    local timeout=${1:-$E2E_EXIT_TIMEOUT}
    local deadline=$(e2e_deadline "$timeout")
    while kill -0 "$E2E_PID" 2>/dev/null; do
        if [ $SECONDS -ge $deadline ]; then
            kill "$E2E_PID" 2>/dev/null
            wait "$E2E_PID" 2>/dev/null
            E2E_EXIT=124
            E2E_PID=""
            return 1
        fi
        sleep "$E2E_POLL_SECONDS"
    done
    wait "$E2E_PID"
    E2E_EXIT=$?
    E2E_PID=""
    return 0
}
