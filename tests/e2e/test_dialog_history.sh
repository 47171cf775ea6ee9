# The file dialogs keep their history in the program's private folder: after the open dialog has
# been shown, no toolkit settings file lands in the user's shared settings folder, and the one in
# the private folder is the owner's alone. The program's registry file stays where it was.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_korvanlet
pid=$E2E_PID
win=$E2E_WINDOW
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+o
dialog=$(e2e_wait_window '^Open database$' 10) || e2e_fail "the open dialog did not show"
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/dialog.png"
sleep 0.5
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key Escape
e2e_wait_shown '^Open database$' no 5 || e2e_fail "the open dialog did not close"
sleep 0.5
private="$XDG_CONFIG_HOME/Korvanlet"
[ -e "$XDG_CONFIG_HOME/QtProject.conf" ] && e2e_fail "the dialog wrote the shared QtProject.conf"
[ "$(stat -c %a "$private")" = 700 ] || e2e_fail "the private folder is not the owner's alone"
if [ -e "$private/QtProject.conf" ]; then
    grep -q "lastVisited\|history" "$private/QtProject.conf" && e2e_fail "the dialog's history stayed behind"
fi
[ -s "$XDG_CONFIG_HOME/Korvanlet-registry.conf" ] || e2e_fail "the registry file is not in the settings folder"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
