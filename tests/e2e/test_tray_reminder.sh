# A reminder that falls due while the program sits in the tray: at the next minute the window
# comes up by itself on the reminder's record and the reminder sound is played.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_tray
mkdir -p "$HOME/Documents"
# Hiding keeps the database open, so the reminder can show its record.
"$KORVANLET_BIN_DIR/e2e_settings" --program Korvanlet LockWhenHide=0 >/dev/null || e2e_fail "no settings file"

export QT_LOGGING_RULES="korvanlet.sound.info=true"
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
icon=$(e2e_wait_tray_icon "$pid" 10) || e2e_fail "no tray icon appeared"
sleep 1
e2e_create_database "$win" 'Slate Harbor 61 Juniper!'
sleep 1

# Due at the start of the next minute, or of the one after when this one is nearly over.
ahead=1
[ "$(date +%-S)" -ge 40 ] && ahead=2
when=$(date -d "+$ahead min" '+%Y-%m-%d %H:%M')
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+grave
sleep 1
xdotool type --delay 20 "Dentist appointment"
xdotool key Return
xdotool type --delay 20 "Event: $when"
# The editor saves the record three seconds after the last key.
sleep 4
xdotool key Escape
sleep 0.5
# Away from the screen edge the window is no edge panel: the tray hides and shows it.
xdotool windowmove "$win" 400 300
sleep 1
xdotool mousemove --window "$icon" 8 8 click 1
e2e_wait_shown '^Korvanlet$' no || e2e_fail "a click on the tray icon did not hide the window"
grep -q "play " "$E2E_ROOT/Korvanlet.log" && e2e_fail "a sound played before the reminder was due"

e2e_wait_shown '^Korvanlet$' yes $(( ahead * 60 + 15 )) || e2e_fail "the reminder at $when did not bring the window up"
sleep 1
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/reminder.png"
grep -q "play .*/event.wav" "$E2E_ROOT/Korvanlet.log" || e2e_fail "the reminder sound was not played"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
