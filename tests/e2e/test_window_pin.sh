# The pin of an edge panel under a window manager: the window against the left screen edge shows
# the pin as a small window of its own on its title bar, clear of the window's controls; a click
# on it switches "SlideOut" and leaves the focus with the main window.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
"$KORVANLET_BIN_DIR/e2e_settings" "$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini" SlideOut=1 || e2e_fail "no settings file"
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1

# client_geometry WINDOW: "X Y WIDTH HEIGHT" of the window's client area on the screen.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}'
}
# find_pin: the id of the program's visible 49 x 20 window.
find_pin() {
    local w i
    for i in $(seq 1 30); do
        for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
            read -r _ _ pw ph <<<"$(client_geometry "$w")"
            [ "$pw" = 49 ] && [ "$ph" = 20 ] && { echo "$w"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# Started without a saved place, the window stands against the left edge: it is an edge panel.
read -r wx wy ww wh <<<"$(client_geometry "$win")"
[ "$wx" -le 0 ] || e2e_fail "the window does not start at the left edge (x $wx)"
pin=$(find_pin) || e2e_fail "no pin appeared on the edge panel"
read -r px py _ _ <<<"$(client_geometry "$pin")"
# On the title bar: above the client area, centred on the window.
[ $((py + 20)) -le "$wy" ] || e2e_fail "the pin (top $py) reaches into the window's client area (top $wy)"
[ "$py" -ge $((wy - 24)) ] || e2e_fail "the pin (top $py) is not on the title bar (client top $wy)"
centre=$((wx + ww / 2 - (px + 24)))
[ "${centre#-}" -le 2 ] || e2e_fail "the pin is not centred on the window ($px against $wx + $ww)"

# A click on the pin switches "SlideOut" off: the half transparent pin turns opaque; the main
# window keeps the focus.
look() { import -window "$pin" rgb:- 2>/dev/null | md5sum; }
faded=$(look)
xdotool mousemove $((px + 24)) $((py + 10)) click 1
sleep 0.5
[ "$(look)" != "$faded" ] || e2e_fail "a click on the pin did not switch SlideOut"
[ "$(xdotool getactivewindow)" = "$win" ] || e2e_fail "the main window lost the focus to the pin"
# The pin follows the window when the user drags it down the edge by its title bar.
xdotool mousemove $((wx + 20)) $((wy - 10)) mousedown 1
for y in 20 60 100 150; do xdotool mousemove $((wx + 20)) $((wy - 10 + y)); sleep 0.05; done
xdotool mouseup 1
sleep 0.5
read -r wx wy _ _ <<<"$(client_geometry "$win")"
read -r px py _ _ <<<"$(client_geometry "$pin")"
[ "$wy" -ge 350 ] || e2e_fail "the window was not dragged down (client top $wy)"
[ $((py + 20)) -le "$wy" ] && [ "$py" -ge $((wy - 24)) ] || e2e_fail "the pin did not follow the window (pin $py, client $wy)"
echo "ok"
