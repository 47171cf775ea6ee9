# The copy stack under X11 without a window manager: two queued values go, one per Ctrl+click,
# into a stand-in editor in queue order and exactly once each; the clipboard is empty afterwards.
# A Ctrl+click that leaves the keyboard with the program pastes nothing into it.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
export QT_QPA_PLATFORM=xcb
export STANDIN_OUT="$E2E_ROOT/received.txt" STANDIN_SETTLE=20
python3 "$KORVANLET_E2E_DIR/standin_editor.py" &
E2E_PIDS+=($!)
e2e_wait_window '^Stand-in editor$' 20 >/dev/null || e2e_fail "the stand-in editor did not start"
sleep 0.5
log="$E2E_ROOT/copystack.log"
status=0
"$KORVANLET_BIN_DIR/test_app" --gtest_filter='CopyStackLive.*' >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  SKIPPED \]' "$log"; then
    cat "$log" >&2
    e2e_fail "the copy stack did not paste into the stand-in editor"
fi
echo "ok"
