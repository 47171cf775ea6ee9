# Balloon texts reach the user as sent, on both roads Qt takes on X11: its own balloon widget
# beside a stand-alone tray, and the desktop's notification service when a StatusNotifier host
# runs on the session bus (stood in for by the test itself on a private bus).
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_tray

# run_road ROAD TEST PREFIX...: runs the live balloon tests on one road; TEST must pass there.
run_road() {
    local road="$1" test="$2" log="$E2E_ROOT/balloon-$1.log" status=0
    shift 2
    TRAY_BALLOON_ROAD="$road" BALLOON_SHOT="${BALLOON_SHOT:-}" QT_QPA_PLATFORM=xcb "$@" \
        "$KORVANLET_BIN_DIR/test_platform" --gtest_filter='TrayBalloonLive.*' >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || ! grep -q "^\[       OK \] TrayBalloonLive.$test " "$log"; then
        cat "$log" >&2
        e2e_fail "the $road balloon did not show the text as sent"
    fi
}

# Without a session bus (the harness names one that does not run) Qt embeds the icon in the tray
# and shows its own balloon.
run_road widget QtsOwnBalloonShowsTheTextAsSent env
# On a private session bus the test registers the StatusNotifier host and notification service.
run_road notifications TheNotificationServiceShowsTheTextAsSent dbus-run-session --
echo "ok"
