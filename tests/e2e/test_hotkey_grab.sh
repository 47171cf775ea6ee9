# The global hot key is taken from the desktop: with the window put away and the keyboard in
# another program's text field, Win+Q brings Korvanlet back and the field gets no "q", whichever
# key is let go first, and also as one quick burst of presses. Where another program holds Win+Q
# before Korvanlet starts, Korvanlet still comes back on it, and the settings dialog says that the
# combination is taken (the HotKeyLive case of test_mainwindow); once that program quits,
# Korvanlet takes the combination. At rest no timer polls the keys: neither for the grabbed
# combination nor for a double press of a modifier, which the desktop's key events bring (the
# HotKeyAtRest cases).
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm

# put_away: starts Korvanlet and puts its window away with the close box; sets pid and win.
put_away() {
    e2e_start Korvanlet
    pid=$E2E_LAST_PID
    win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
    sleep 1
    xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
    e2e_wait_unmapped "$win" || e2e_fail "the close box did not put the window away"
}

end_korvanlet() {
    kill -TERM "$pid"
    e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
}

# hide: puts the running Korvanlet window away with the close box.
hide() {
    xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
    e2e_wait_unmapped "$win" || e2e_fail "the close box did not put the window away"
}

# field_holds TEXT: fails unless the typing target's field holds TEXT, after a moment for keys on
# their way.
field_holds() {
    sleep 0.5
    [ "$(cat "$field")" = "$1" ] || e2e_fail "$2: '$(cat "$field")'"
}

field="$E2E_ROOT/field.txt"
python3 "$KORVANLET_E2E_DIR/typing_target.py" "$field" >"$E2E_ROOT/typing_target.log" 2>&1 &
E2E_PIDS+=($!)
target=$(e2e_wait_window '^Typing target$' 20) || e2e_fail "the typing target did not appear"
put_away

xdotool windowactivate --sync "$target"
xdotool type --delay 50 ab
for i in $(seq 1 50); do
    [ "$(cat "$field")" = "ab" ] && break
    sleep 0.1
done
[ "$(cat "$field")" = "ab" ] || e2e_fail "the typing target's field did not take the keys typed: '$(cat "$field")'"

# Q let go first; Win let go first; both as xdotool types them (Win let go first, no pause);
# three in a row without a pause.
presses=(
    "keydown super sleep 0.05 keydown q sleep 0.05 keyup q sleep 0.05 keyup super"
    "keydown super sleep 0.05 keydown q sleep 0.05 keyup super sleep 0.05 keyup q"
    "key super+q"
    "key --delay 0 super+q super+q super+q"
)
first=yes
for press in "${presses[@]}"; do
    [ "$first" = yes ] || hide
    first=no
    xdotool windowactivate --sync "$target"
    # shellcheck disable=SC2086
    xdotool $press
    e2e_wait_shown '^Korvanlet$' yes || e2e_fail "Win+Q ($press) did not bring the window back"
    for i in $(seq 1 50); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] && break
        sleep 0.1
    done
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ] || e2e_fail "Win+Q ($press) did not make the window the active one"
    field_holds ab "the other program's field received the hot key ($press)"
done
end_korvanlet

# Another program holds Win+Q: Korvanlet cannot take it and polls it.
grabs="$E2E_ROOT/grabs.txt"
python3 "$KORVANLET_E2E_DIR/key_grabber.py" "$grabs" >"$E2E_ROOT/key_grabber.log" 2>&1 &
grabber=$!
E2E_PIDS+=("$grabber")
for i in $(seq 1 50); do
    grep -q grabbed "$grabs" 2>/dev/null && break
    sleep 0.1
done
grep -q grabbed "$grabs" 2>/dev/null || e2e_fail "the other program did not grab Win+Q"
put_away
e2e_press_held super q
e2e_wait_shown '^Korvanlet$' yes || e2e_fail "Win+Q held by another program did not bring the window back"
grep -q press "$grabs" || e2e_fail "the program that holds Win+Q did not receive it"

# That program quits: Korvanlet takes the combination at one of the next key events, and Win+Q
# no longer reaches the program in front.
kill "$grabber"
e2e_wait_exit "$grabber" 5 || e2e_fail "the program that holds Win+Q did not end"
hide
xdotool windowactivate --sync "$target"
taken=no
for i in $(seq 1 40); do
    xdotool key shift
    if python3 "$KORVANLET_E2E_DIR/key_grabber.py" --probe; then
        taken=yes
        break
    fi
    sleep 0.5
done
[ "$taken" = yes ] || e2e_fail "Korvanlet did not take Win+Q once the program that held it quit"
xdotool key super+q
e2e_wait_shown '^Korvanlet$' yes || e2e_fail "Win+Q did not bring the window back after the other program quit"
field_holds ab "the other program's field received the hot key after the program that held it quit"
end_korvanlet

log="$E2E_ROOT/hotkeylive.log"
status=0
QT_QPA_PLATFORM=xcb "$KORVANLET_BIN_DIR/test_mainwindow" --gtest_filter='HotKeyLive.*:HotKeyAtRest.*' >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  SKIPPED \]' "$log"; then
    cat "$log" >&2
    e2e_fail "the live checks of the hot key failed or were skipped"
fi
echo "ok"
