# The settings dialog of the real program: opened from the main menu, it captures a new hot key
# from the keyboard, which brings the put-away window back once applied; a language chosen in it
# relabels it at once, and OK runs start-up again in that language with the database still open.
# The reset to defaults keeps the language and the open database and brings Win+Q back. The
# hot-key box also captures a combination after a modal box was opened with a key whose release
# the box's window never received (the SettingsDialogLive case of test_mainwindow).
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
mkdir -p "$HOME/Documents"
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1
password='Copper Lantern 58 Meadow!'
e2e_create_database "$win" "$password"
sleep 1

# The main menu's Settings entry: fourth from the end below the one recent database.
open_settings() {
    win=$(e2e_wait_window '^Korvanlet$' 10) || e2e_fail "the main window is not up"
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool mousemove --window "$win" 256 19 click 1
    sleep 0.7
    xdotool key Up Up Up Up Return
}

open_settings
dlg=$(e2e_wait_window '^Settings$' 10) || e2e_fail "the menu's Settings entry opened no dialog"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$dlg")"
# The language list stands at the top of the left column: the wheel over it picks the next
# language, which applies at once.
xdotool mousemove --window "$dlg" $((WIDTH * 37 / 100)) 20 click 5
dlg=$(e2e_wait_window '^Настройки$' 10) || e2e_fail "the dialog was not relabelled in the chosen language"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$dlg")"
switched_width=$WIDTH
# The hot-key box stands at the top of the right column; Ctrl+E pressed there is the new hot key.
xdotool mousemove --window "$dlg" $((WIDTH - 100)) 20 click 1
sleep 0.3
e2e_press_held ctrl e
sleep 0.3
xdotool key Return
sleep 2
e2e_wait_shown '^Korvanlet$' yes || e2e_fail "the window did not come back after OK"
# "autorun" is on by default: applying the settings puts up the login entry.
grep -qxF "Exec=\"$KORVANLET_BIN_DIR/Korvanlet\" \"/h\"" "$XDG_CONFIG_HOME/autostart/Korvanlet.desktop" \
    || e2e_fail "no login entry for the program after OK"
open_settings
dlg=$(e2e_wait_window '^Настройки$' 10) || e2e_fail "start-up did not run again in the chosen language"
sleep 0.5
# Relabelled in place, the dialog took the width it has when opened in that language.
eval "$(xdotool getwindowgeometry --shell "$dlg")"
[ "$WIDTH" -eq "$switched_width" ] || e2e_fail "relabelled, the dialog was $switched_width wide; opened afresh $WIDTH"
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/settings_russian.png"
xdotool key Escape
sleep 0.5

# F4 locks an open database and, with "HideWhenLock", puts the window away; a locked one stays.
win=$(e2e_wait_window '^Korvanlet$' 10)
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key F4
# Keys pressed before the window is really away would land in its lock panel's password box.
e2e_wait_unmapped "$win" || e2e_fail "the database was not open after the language change"

e2e_press_held super q
sleep 0.5
e2e_window_shown '^Korvanlet$' && e2e_fail "the old hot key still brings the window back"
e2e_press_held ctrl e
e2e_wait_shown '^Korvanlet$' yes || e2e_fail "the captured hot key Ctrl+E did not bring the window back"

# Unlocked again, the defaults button with Shift held resets without asking, keeps the language
# and the open database, and opens a fresh dialog; the hot key is Win+Q again.
win=$(e2e_wait_window '^Korvanlet$' 10)
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 0.5
xdotool type --delay 20 "$password"
xdotool key Return
sleep 1.5
open_settings
dlg=$(e2e_wait_window '^Настройки$' 10) || e2e_fail "the dialog did not open on the unlocked database"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$dlg")"
xdotool keydown shift
xdotool mousemove --window "$dlg" 148 $((HEIGHT - 22)) click 1
xdotool keyup shift
sleep 2
dlg=$(e2e_wait_window '^Настройки$' 10) || e2e_fail "no fresh dialog after the reset to defaults"
xdotool windowactivate --sync "$dlg" 2>/dev/null || true
xdotool key Escape
sleep 0.5
win=$(e2e_wait_window '^Korvanlet$' 10)
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key F4
e2e_wait_unmapped "$win" || e2e_fail "the database was not open after the reset to defaults"
e2e_press_held ctrl e
sleep 0.5
e2e_window_shown '^Korvanlet$' && e2e_fail "the captured hot key outlived the reset to defaults"
e2e_press_held super q
e2e_wait_shown '^Korvanlet$' yes 10 || e2e_fail "Win+Q did not come back with the defaults"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"

e2e_live_cases test_mainwindow 'SettingsDialogLive.*' \
    "the live check of the hot-key box after a modal dialog failed or was skipped"
echo "ok"
