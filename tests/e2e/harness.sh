# End-to-end harness: sourced by tests/e2e/test_*.sh.
# Gives each test its own X server (Xvfb), HOME and XDG folders, and helpers to drive the
# real programs with xdotool. Everything started here is stopped on exit.
set -euo pipefail

: "${KORVANLET_BIN_DIR:?KORVANLET_BIN_DIR must name the folder of the built programs}"
E2E_PIDS=()

e2e_fail() {
    echo "FAIL: $*" >&2
    e2e_report >&2 || true
    exit 1
}

# e2e_report: what a failure leaves to go by: the visible windows and the last lines the started
# programs wrote.
e2e_report() {
    local w f
    if [ -n "${DISPLAY:-}" ]; then
        for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
            echo "window $w \"$(xdotool getwindowname "$w" 2>/dev/null)\" at $(e2e_client_geometry "$w" 2>/dev/null)"
        done
    fi
    for f in "${E2E_ROOT:-/nonexistent}"/*.log; do
        [ -s "$f" ] || continue
        echo "--- last lines of ${f##*/}"
        tail -n 20 "$f"
    done
}

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    # Copies the test did not start itself (a restarted program) are not children: give them
    # time to finish writing into the test's folders before those are removed.
    local i
    for pid in "${E2E_PIDS[@]}"; do
        for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    done
    # The starter leaves the test's process tree on purpose: end it through its lock file.
    local lock="${XDG_RUNTIME_DIR:-}/korvanlet/KorvanletStarter.lock"
    if [ -n "${E2E_ROOT:-}" ] && [ -f "$lock" ]; then
        # The starter may end and remove its lock between the test and the read.
        pid=$(head -n1 "$lock" 2>/dev/null || true)
        [[ "$pid" =~ ^[0-9]+$ ]] && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$KORVANLET_BIN_DIR/KorvanletStarter" ] \
            && kill "$pid" 2>/dev/null || true
    fi
    if [ -n "${E2E_ROOT:-}" ]; then
        rm -rf "$E2E_ROOT" 2>/dev/null || { sleep 1; rm -rf "$E2E_ROOT" 2>/dev/null || true; }
    fi
}

# e2e_setup: private folders and an X server on a free display.
e2e_setup() {
    E2E_ROOT=$(mktemp -d)
    trap e2e_cleanup EXIT
    export HOME="$E2E_ROOT/home" XDG_CONFIG_HOME="$E2E_ROOT/config" XDG_RUNTIME_DIR="$E2E_ROOT/run"
    export XDG_DATA_HOME="$E2E_ROOT/data" XDG_CACHE_HOME="$E2E_ROOT/cache"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM
    # A session names its bus; without one, the D-Bus library forks a bus launcher at a random moment.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    local fdfile="$E2E_ROOT/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    local i
    for i in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    [ -s "$fdfile" ] || e2e_fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fdfile")"
}

# e2e_start_wm: a window manager, for tests that need activation or stacking.
e2e_start_wm() {
    # Ready once it announces itself on the root window: a window mapped before that is placed
    # by no one (at the screen's corner, where it counts as an edge panel).
    # A loaded machine may take many seconds to start it; one that ended on the way is started
    # again, and what it said is kept for the report.
    local i wm tries=0 deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        openbox >>"$E2E_ROOT/openbox.log" 2>&1 &
        wm=$!
        E2E_PIDS+=("$wm")
        tries=$((tries + 1))
        while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$wm" 2>/dev/null; do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { sleep 0.2; return 0; }
            sleep 0.1
        done
        [ "$tries" -lt 3 ] || break
    done
    e2e_fail "the window manager did not start ($tries tries)"
}

# e2e_start_tray: a stand-alone system tray (trayer) at the top right of the screen.
e2e_start_tray() {
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true --transparent false \
        >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    local i
    for i in $(seq 1 50); do
        xdotool search --classname '^trayer$' >/dev/null 2>&1 && { sleep 0.3; return 0; }
        sleep 0.1
    done
    e2e_fail "the tray did not start"
}

# e2e_wait_tray_icon PID [SECONDS]: prints the id of the program's icon in the tray (its small
# window), once it is there.
e2e_wait_tray_icon() {
    local pid="$1" limit="${2:-10}" i w WIDTH HEIGHT X Y SCREEN WINDOW
    for i in $(seq 1 $((limit * 10))); do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
            eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
            if [ "${WIDTH:-0}" -le 48 ] && [ "${HEIGHT:-0}" -le 48 ] && [ "${WIDTH:-0}" -ge 8 ]; then
                echo "$w"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# e2e_client_geometry WINDOW: "X Y WIDTH HEIGHT" of the window's client area on the screen (a
# window manager's frame excluded).
e2e_client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}'
}

# e2e_wait_sized PID WIDTH HEIGHT [SECONDS]: prints the id of the process's first visible window
# of that size, once there is one.
e2e_wait_sized() {
    local pid="$1" width="$2" height="$3" limit="${4:-3}" w i ww wh
    for i in $(seq 1 $((limit * 10))); do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
            read -r _ _ ww wh <<<"$(e2e_client_geometry "$w")"
            [ "$ww" = "$width" ] && [ "$wh" = "$height" ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# e2e_start PROGRAM [ARGS...]: starts a built program in the background, its output added to
# "$E2E_ROOT/PROGRAM.log"; sets E2E_LAST_PID.
e2e_start() {
    local prog="$1"; shift
    "$KORVANLET_BIN_DIR/$prog" "$@" >>"$E2E_ROOT/$prog.log" 2>&1 &
    E2E_LAST_PID=$!
    E2E_PIDS+=("$E2E_LAST_PID")
}

# e2e_wait_window NAME [SECONDS]: prints the id of the first visible window whose title matches NAME.
e2e_wait_window() {
    local name="$1" limit="${2:-20}" id="" i
    for i in $(seq 1 $((limit * 10))); do
        id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# e2e_wait_exit PID [SECONDS]: succeeds when the process has ended within the limit.
e2e_wait_exit() {
    local pid="$1" limit="${2:-10}" i
    for i in $(seq 1 $((limit * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# e2e_settings_stamp: the time of the settings file's last change ("none" without the file).
e2e_settings_stamp() {
    stat -c %y "$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini" 2>/dev/null || echo none
}

# e2e_wait_unlocked STAMP SECONDS: a successful unlock records the database in the settings file
# (written then if there was none); fails unless the file changed from STAMP within SECONDS.
e2e_wait_unlocked() {
    local before="$1" limit="$2" i
    for i in $(seq 1 $((limit * 10))); do
        [ "$(e2e_settings_stamp)" != "$before" ] && return 0
        sleep 0.1
    done
    e2e_fail "the database did not open with its password"
}

# e2e_watch_selections FILE: starts selection_watch.py, which writes to FILE what the clipboard and
# the primary selection come to hold, and waits until it watches.
e2e_watch_selections() {
    local file="$1" i
    python3 "$KORVANLET_E2E_DIR/selection_watch.py" >"$file" 2>&1 &
    E2E_PIDS+=($!)
    for i in $(seq 1 50); do grep -q '^watching' "$file" && return 0; sleep 0.1; done
    e2e_fail "the selection watcher did not start"
}

# e2e_create_database WINDOW PASSWORD [FOLDER]: on the start page of the Korvanlet window, Ctrl+N
# opens the "New" panel; the password typed twice creates a database in "$HOME/Documents", looked
# for in FOLDER (that folder as the test sees it, when the program has a file system of its own).
# Sets E2E_DATABASE to its path; fails unless the file appears within ten seconds.
e2e_create_database() {
    local win="$1" password="$2" folder="${3:-$HOME/Documents}" i
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+n
    sleep 1
    xdotool type --delay 20 "$password"
    xdotool key Tab
    xdotool type --delay 20 "$password"
    xdotool key Return
    E2E_DATABASE=""
    for i in $(seq 1 100); do
        E2E_DATABASE=$(find "$folder" -maxdepth 1 -type f 2>/dev/null | head -n1 || true)
        [ -n "$E2E_DATABASE" ] && return 0
        sleep 0.1
    done
    e2e_fail "no database was created in the documents folder"
}

# e2e_start_korvanlet: starts Korvanlet and waits for its window. Sets E2E_PID and E2E_WINDOW.
e2e_start_korvanlet() {
    e2e_start Korvanlet
    E2E_PID=$E2E_LAST_PID
    E2E_WINDOW=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
}

# e2e_start_new_database PASSWORD: starts Korvanlet and creates a database with that password
# (e2e_create_database) in a documents folder it makes. Sets E2E_PID, E2E_WINDOW and E2E_DATABASE.
e2e_start_new_database() {
    mkdir -p "$HOME/Documents"
    e2e_start_korvanlet
    sleep 1
    e2e_create_database "$E2E_WINDOW" "$1"
}

# e2e_wait_changed FILE BEFORE [SECONDS]: succeeds once FILE's modification time differs from
# BEFORE (a value of stat -c %y) within the limit.
e2e_wait_changed() {
    local file="$1" before="$2" limit="${3:-5}" i
    for i in $(seq 1 $((limit * 10))); do
        [ "$(stat -c %y "$file")" != "$before" ] && return 0
        sleep 0.1
    done
    return 1
}

# e2e_screenshot FILE: saves the whole screen as PNG (for looking at the program).
e2e_screenshot() {
    import -window root "$1"
}

# e2e_window_shown NAME: succeeds when a visible window's title matches NAME.
e2e_window_shown() {
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

# e2e_wait_shown NAME yes|no [SECONDS]: succeeds once a window matching NAME is visible (yes) or
# none is (no) within the limit. A search by title can come up empty for a moment while the
# window is still shown, so none counts only when a second search a moment later agrees.
e2e_wait_shown() {
    local name="$1" want="$2" limit="${3:-5}" i
    for i in $(seq 1 $((limit * 10))); do
        if e2e_window_shown "$name"; then
            [ "$want" = yes ] && return 0
        elif [ "$want" = no ]; then
            sleep 0.1
            e2e_window_shown "$name" || return 0
        fi
        sleep 0.1
    done
    return 1
}

# e2e_wait_unmapped WINDOW [SECONDS]: succeeds once the X server has the window off the screen
# (unmapped or gone) within the limit. A search by title can come up empty while the window is
# still mapped and takes the keys; this asks about the one window itself.
e2e_wait_unmapped() {
    local win="$1" limit="${2:-5}" i
    for i in $(seq 1 $((limit * 10))); do
        xwininfo -id "$win" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
        sleep 0.1
    done
    return 1
}

# e2e_press_held MODIFIER KEY: the combination with each step held 50 ms, long enough for a
# program that polls the keyboard every 10 ms to see it.
e2e_press_held() {
    xdotool keydown "$1"; sleep 0.05; xdotool keydown "$2"; sleep 0.05
    xdotool keyup "$2"; sleep 0.05; xdotool keyup "$1"
}

# e2e_new_record TEXT: in the unlocked Korvanlet window, Ctrl+` starts a record and TEXT is typed.
e2e_new_record() {
    xdotool key --clearmodifiers ctrl+grave
    sleep 0.5
    xdotool type --delay 30 "$1"
    sleep 0.5
}

# e2e_start_on_full_disk SMALL PASSWORD [NAME=VALUE ...]: starts Korvanlet, with the given
# environment, in a mount namespace of its own where a 2 MB file system is mounted at SMALL and HOME
# lies on it; creates a database with PASSWORD in its Documents folder and fills the file system.
# Sets pid, win and inside (SMALL as the program sees it, reached from outside its namespace).
# Skips the test where no process may mount a file system.
e2e_start_on_full_disk() {
    local small=$1 password=$2
    local -a namespace
    shift 2
    if unshare -m true 2>/dev/null; then
        namespace=(unshare -m --propagation private)
    elif unshare -Urm true 2>/dev/null; then
        namespace=(unshare -Urm --propagation private)
    else
        echo "this system lets no process mount a small file system"
        exit 77
    fi
    mkdir -p "$small"
    env HOME="$small/home" "$@" "${namespace[@]}" sh -c \
        'mount -t tmpfs -o size=2m,mode=0700 tmpfs "$1" && mkdir -p "$1/home/Documents" "$1/data" && exec "$2"' \
        _ "$small" "$KORVANLET_BIN_DIR/Korvanlet" >>"$E2E_ROOT/Korvanlet.log" 2>&1 &
    pid=$!
    E2E_PIDS+=("$pid")
    win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
    inside="/proc/$pid/root$small"
    sleep 1
    e2e_create_database "$win" "$password" "$inside/home/Documents"
    sleep 1
    dd if=/dev/zero of="$inside/filler" bs=64k >/dev/null 2>&1 || true
    [ "$(stat -f -c %a "$inside")" -eq 0 ] || e2e_fail "the small file system did not fill"
}

# e2e_held SELECTION: what another program reads from the clipboard or the primary selection.
e2e_held() {
    xclip -selection "$1" -o 2>/dev/null || true
}

# e2e_lock: F4 locks the database. e2e_unlock PASSWORD SETTINGS: the password typed into the
# Korvanlet window ($E2E_WINDOW) opens it again, seen by the settings file SETTINGS being written;
# where the lock put the window away ("HideWhenLock"), starting the program again brings it back.
e2e_lock() {
    xdotool key F4
    sleep 1.5
}
e2e_unlock() {
    local before
    before=$(stat -c %y "$2")
    if ! xdotool search --onlyvisible --name '^Korvanlet$' >/dev/null 2>&1; then
        e2e_start Korvanlet
        E2E_WINDOW=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "the locked window did not come back"
        sleep 0.5
    fi
    xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null || true
    xdotool type --delay 20 "$1"
    xdotool key Return
    e2e_wait_changed "$2" "$before" 5 || e2e_fail "the typed password did not unlock the database"
    sleep 0.5
}

# e2e_check_record FILE PASSWORD RECORD MESSAGE: fails with MESSAGE unless the database FILE,
# opened with PASSWORD, holds RECORD ("\n" for its line breaks).
e2e_check_record() {
    KORVANLET_CHECK_DATABASE="$1" KORVANLET_CHECK_PASSWORD="$2" KORVANLET_CHECK_RECORD="$3" \
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$KORVANLET_BIN_DIR/test_database" \
        --gtest_filter='RecordOnDisk.*' --gtest_also_run_disabled_tests >"$E2E_ROOT/check.log" 2>&1 \
        || { cat "$E2E_ROOT/check.log" >&2; e2e_fail "$4"; }
    grep -q "PASSED.*1 test" "$E2E_ROOT/check.log" || { cat "$E2E_ROOT/check.log" >&2; e2e_fail "the file check did not run"; }
}

# e2e_own_copies PROGRAM: the process ids of the copies of PROGRAM running for this test (other
# tests may run it at the same time): those whose environment names this test's runtime folder, or,
# where the system hides the environment (the program makes itself non-dumpable, and the test does
# not run as root), those with a window on this test's X server.
e2e_own_copies() {
    local p environment
    for p in $(pgrep -x "$1" || true); do
        if environment=$(tr '\0' '\n' 2>/dev/null <"/proc/$p/environ"); then
            grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" <<<"$environment" && echo "$p"
        elif xdotool search --pid "$p" >/dev/null 2>&1; then
            echo "$p"
        fi
    done
    return 0
}

# e2e_live_cases PROGRAM FILTER MESSAGE: runs the cases of the test program PROGRAM that FILTER
# names on this X server; fails with MESSAGE unless they all ran and passed.
e2e_live_cases() {
    local log="$E2E_ROOT/live-$1.log" status=0
    QT_QPA_PLATFORM=xcb "$KORVANLET_BIN_DIR/$1" --gtest_filter="$2" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  SKIPPED \]' "$log"; then
        cat "$log" >&2
        e2e_fail "$3"
    fi
}
