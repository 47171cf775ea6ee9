# Export into a started text editor: a stand-in editor receives exactly the export text through
# the clipboard and Ctrl+V, and the clipboard holds its previous text afterwards.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
export QT_QPA_PLATFORM=xcb
export KORVANLET_TEXT_EDITOR="$KORVANLET_E2E_DIR/standin_editor.py"
export STANDIN_OUT="$E2E_ROOT/received.txt"
log="$E2E_ROOT/export.log"
status=0
"$KORVANLET_BIN_DIR/test_app" --gtest_filter='ExportLive.*' >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  SKIPPED \]' "$log"; then
    cat "$log" >&2
    e2e_fail "export into the stand-in editor failed or was skipped"
fi
echo "ok"
