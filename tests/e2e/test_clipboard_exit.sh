# The real program under X11: a value of a hidden field, clicked in the records view, leaves the
# clipboard when the program ends, emptied by the program itself rather than left to end with it
# (which a clipboard manager would keep). A plain value is left to the desktop, and a text another
# program copied after the click stays.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
export QT_QPA_PLATFORM=xcb
password='Copper Lantern 58 Meadow!'
secret='WXLmhTel3ymoPy'
selections="$E2E_ROOT/selections.log"

e2e_watch_selections "$selections"

# The first run makes the database and its record.
e2e_start_new_database "$password"
database=$E2E_DATABASE
created=$(stat -c %y "$database")
xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool type --delay 30 "Password*: $secret"
xdotool key Return
xdotool type --delay 30 "User: keeper"
e2e_wait_changed "$database" "$created" 8 || e2e_fail "the record was not saved"
xdotool key Escape
sleep 1

# click_value WORDS: searches for WORDS, which the view then shows in the first search colour
# (a hidden value as its whole mask), and clicks that place.
click_value() {
    xdotool type --delay 30 "$1"
    sleep 1.5
    e2e_screenshot "$E2E_ROOT/shot.png"
    local X Y WIDTH HEIGHT SCREEN WINDOW box
    eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
    # The status bar's copy-stack icon has the same colour: it stays outside the crop.
    box=$(convert "$E2E_ROOT/shot.png" -crop "${WIDTH}x$((HEIGHT - 40))+$X+$Y" +repage -fuzz 10% \
        -fill black +opaque "rgb(255,128,0)" -format "%@" info:)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || e2e_fail "no match of \"$1\" is shown"
    xdotool mousemove $((X + BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((Y + BASH_REMATCH[4] + BASH_REMATCH[2] / 2))
    sleep 0.3
    xdotool click 1
    sleep 1
}

# clipboard_is TEXT: what another program reads from the clipboard.
clipboard_is() {
    [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]
}

# end_program: ends the program the orderly way (SIGTERM) and prints what happened to the
# clipboard's owner meanwhile.
end_program() {
    local from
    from=$(wc -l <"$selections")
    kill -TERM "$E2E_PID"
    e2e_wait_exit "$E2E_PID" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
    sleep 0.5
    tail -n +"$((from + 1))" "$selections" | grep '^CLIPBOARD' || true
}

# restart_unlocked: starts the program again and unlocks the database.
restart_unlocked() {
    e2e_start_korvanlet
    sleep 1
    xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null || true
    xdotool type --delay 20 "$password"
    xdotool key Return
    sleep 1.5
}

# A hidden value: the program empties the clipboard before it ends.
click_value "WXLm"
clipboard_is "$secret" || e2e_fail "a click on the hidden value did not copy it"
changes=$(end_program)
[ "$changes" = "CLIPBOARD set 0" ] || e2e_fail "the hidden value was not taken off the clipboard at the end: $changes"
clipboard_is "" || e2e_fail "the hidden value is still on the clipboard after the end"

# A plain value: left on the clipboard until the program's end takes it along.
restart_unlocked
click_value "keeper"
clipboard_is "keeper" || e2e_fail "a click on the plain value did not copy it"
changes=$(end_program)
[ "$changes" = "CLIPBOARD gone" ] || e2e_fail "the plain value was touched at the end: $changes"

# A hidden value, then a copy of another program's: that copy stays.
restart_unlocked
click_value "WXLm"
clipboard_is "$secret" || e2e_fail "a click on the hidden value did not copy it again"
printf 'mine' | xclip -selection clipboard -i 2>/dev/null
for i in $(seq 1 50); do clipboard_is "mine" && break; sleep 0.1; done
changes=$(end_program)
[ -z "$changes" ] || e2e_fail "another program's copy was touched at the end: $changes"
clipboard_is "mine" || e2e_fail "another program's copy is gone after the end"
echo "ok"
