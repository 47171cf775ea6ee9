# Export into a started text editor: a stand-in editor receives exactly the export text through
# the clipboard and Ctrl+V, and the clipboard holds its previous text afterwards.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
export KORVANLET_TEXT_EDITOR="$KORVANLET_E2E_DIR/standin_editor.py"
export STANDIN_OUT="$E2E_ROOT/received.txt"
log="$E2E_ROOT/export.log"
status=0
QT_QPA_PLATFORM=xcb "$KORVANLET_BIN_DIR/test_app" --gtest_filter='ExportLive.*' >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  SKIPPED \]' "$log"; then
    cat "$log" >&2
    e2e_fail "export into the stand-in editor failed or was skipped"
fi

# The real program exports into an editor named with an argument, found through the PATH, that
# is a script without an interpreter line; once the editor ends, no zombie of it stays behind.
mkdir -p "$HOME/Documents" "$HOME/bin"
printf '%s\n' 'echo "$$ $*" > "$HOME/editor-started"' \
    "exec python3 \"$KORVANLET_E2E_DIR/standin_editor.py\"" >"$HOME/bin/myeditor"
chmod 700 "$HOME/bin/myeditor"
export PATH="$HOME/bin:$PATH" KORVANLET_TEXT_EDITOR="myeditor --wait"
export STANDIN_OUT="$E2E_ROOT/received-real.txt"
e2e_start_new_database 'Copper Lantern 58 Meadow!'
pid=$E2E_PID
win=$E2E_WINDOW
sleep 1
xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool type --delay 30 "Login: jane"
xdotool key ctrl+Return
sleep 1
# Main menu (the button at the right end of the toolbar): Tools, Export to .txt, Export all records.
xdotool mousemove --window "$win" 256 19 click 1
sleep 0.7
for key in Down Down Down Down Down Right Right Down Return; do xdotool key "$key"; sleep 0.2; done
for i in $(seq 1 150); do [ -s "$STANDIN_OUT" ] && break; sleep 0.1; done
[ -s "$HOME/editor-started" ] || e2e_fail "the editor named by KORVANLET_TEXT_EDITOR did not run"
read -r editor args <"$HOME/editor-started"
[ "$args" = "--wait" ] || e2e_fail "the editor got the arguments '$args'"
[ "$(cat "$STANDIN_OUT" 2>/dev/null)" = "Login: jane" ] || e2e_fail "the editor did not receive the export"
ended=""
for i in $(seq 1 50); do [ -e "/proc/$editor" ] || { ended=yes; break; }; sleep 0.1; done
[ -n "$ended" ] || e2e_fail "the ended editor stays behind: $(ps -o pid=,ppid=,stat=,cmd= -p "$editor")"
ps -o stat= --ppid "$pid" | grep -q Z && e2e_fail "Korvanlet has a zombie child"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
