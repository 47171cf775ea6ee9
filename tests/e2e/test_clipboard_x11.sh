# The clipboard snapshot with another X11 client as owner and reader (xclip), on Xvfb.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
export QT_QPA_PLATFORM=xcb
log="$E2E_ROOT/clipboard.log"
status=0
"$KORVANLET_BIN_DIR/test_foundation" --gtest_filter='ClipboardLive.*' >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  SKIPPED \]' "$log"; then
    cat "$log" >&2
    e2e_fail "live clipboard checks failed or were skipped"
fi
echo "ok"
