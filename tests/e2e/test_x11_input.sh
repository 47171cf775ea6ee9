# The X11 layer against a real server: keys held with xdotool are seen, synthetic keys reach a
# window, the pointer and its buttons are read, keyboard groups switch, the active window follows
# the window manager, the lock panel follows the keyboard layout the desktop reports. The checks
# are the *Live* cases of the unit test programs, run on Xvfb.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
export QT_QPA_PLATFORM=xcb
for program in test_platform test_foundation test_mainwindow; do
    log="$E2E_ROOT/$program.log"
    status=0
    "$KORVANLET_BIN_DIR/$program" --gtest_filter='X11Live.*:DesktopLive.*:PointerWatchLive.*:LayoutLive.*' >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  SKIPPED \]' "$log"; then
        cat "$log" >&2
        e2e_fail "$program: live X11 checks failed or were skipped"
    fi
done
echo "ok"
