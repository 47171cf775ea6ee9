# The program in a desktop with a tray: its icon appears there; a click on it hides the window and
# the next one shows it again; with "lockaftertime" 0 (one minute) and no input, the open database
# locks by itself within about 65 seconds and puts the window away ("HideWhenLock"); brought back
# from the tray, its lock panel takes the password.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_tray
password='Amber Quarry 17 Willow!'
mkdir -p "$HOME/Documents"
# Read, the settings show: the idle lock comes after one minute, not the default's ten.
settings=$("$KORVANLET_BIN_DIR/e2e_settings" --program Korvanlet lockaftertime=0 LockWhenHide=0) \
    || e2e_fail "no settings file"

e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
icon=$(e2e_wait_tray_icon "$pid" 10) || e2e_fail "no tray icon appeared"
sleep 1
e2e_create_database "$win" "$password"
sleep 1

# Away from the screen edge the window is no edge panel: the tray hides and shows it.
xdotool windowmove "$win" 400 300
sleep 1
xdotool mousemove --window "$icon" 8 8 click 1
e2e_wait_shown '^Korvanlet$' no || e2e_fail "a click on the tray icon did not hide the window"
sleep 0.5
xdotool mousemove --window "$icon" 8 8 click 1
e2e_wait_shown '^Korvanlet$' yes || e2e_fail "a second click on the tray icon did not show the window"
shown_at=$(date +%s)

# No input from here on: the lock hides the window ("HideWhenLock").
e2e_wait_shown '^Korvanlet$' no 75 || e2e_fail "the idle database did not lock within 75 s"
elapsed=$(( $(date +%s) - shown_at ))
[ "$elapsed" -ge 55 ] || e2e_fail "the database locked after only $elapsed s"
echo "locked after $elapsed s"

# The tray brings the window back on the lock panel, which takes the password again.
xdotool mousemove --window "$icon" 8 8 click 1
win=$(e2e_wait_window '^Korvanlet$' 10) || e2e_fail "the tray icon did not bring the locked window back"
sleep 1
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/idle_locked.png"
before=$(stat -c %y "$settings")
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool type --delay 20 "$password"
xdotool key Return
# The key derivation is slow under the sanitizers on a busy machine.
e2e_wait_changed "$settings" "$before" 45 || e2e_fail "the window did not show the lock panel after the idle lock"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
