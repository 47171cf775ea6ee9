# The pin of an edge panel under a window manager: the window against the left screen edge shows
# the pin as a small window of its own in its toolbar's empty stretch, clear of the window
# manager's title and buttons and of the window's controls; a click
# on it switches "SlideOut" and leaves the focus with the main window. This window manager keeps
# a tenth of every window on screen: at the right edge, a click that switches "SlideOut" on
# starts the slide, which notices the refusal and hides the window instead of leaving it part way.
# Brought back, and after OK in the settings dialog, the window at the edge is fully open.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
"$KORVANLET_BIN_DIR/e2e_settings" --program Korvanlet SlideOut=1 >/dev/null || e2e_fail "no settings file"
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1

# Started without a saved place, the window stands against the left edge: it is an edge panel.
read -r wx wy ww wh <<<"$(e2e_client_geometry "$win")"
[ "$wx" -le 0 ] || e2e_fail "the window does not start at the left edge (x $wx)"
pin=$(e2e_wait_sized "$pid" 49 20) || e2e_fail "no pin appeared on the edge panel"
read -r px py _ _ <<<"$(e2e_client_geometry "$pin")"
# on_toolbar: the pin lies in the top row of the client area, below the title bar.
on_toolbar() {
    [ "$py" -ge "$wy" ] && [ $((py + 20)) -le $((wy + 40)) ] && [ "$px" -ge "$wx" ] && [ $((px + 49)) -le $((wx + ww)) ]
}
on_toolbar || e2e_fail "the pin ($px, $py) is not in the toolbar row below the title bar (client $wx, $wy)"

# A click on the pin switches "SlideOut" off: the half transparent pin turns opaque; the main
# window keeps the focus.
look() { import -window "$pin" rgb:- 2>/dev/null | md5sum; }
faded=$(look)
xdotool mousemove $((px + 24)) $((py + 10)) click 1
sleep 0.5
[ "$(look)" != "$faded" ] || e2e_fail "a click on the pin did not switch SlideOut"
[ "$(xdotool getactivewindow)" = "$win" ] || e2e_fail "the main window lost the focus to the pin"

# drag_to X Y: drags the window by its title bar until the client area's left edge would be at X.
drag_to() {
    local x y i
    read -r x y _ _ <<<"$(e2e_client_geometry "$win")"
    xdotool mousemove $((x + 20)) $((y - 10)) mousedown 1
    for i in 1 2 3 4; do
        xdotool mousemove $((x + 20 + ($1 - x) * i / 4)) $((y - 10 + ($2 - y) * i / 4))
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 0.5
}
# The pin follows the window down the edge.
drag_to "$wx" 400
read -r wx wy _ _ <<<"$(e2e_client_geometry "$win")"
read -r px py _ _ <<<"$(e2e_client_geometry "$pin")"
[ "$wy" -ge 350 ] || e2e_fail "the window was not dragged down (client top $wy)"
on_toolbar || e2e_fail "the pin did not follow the window (pin $py, client $wy)"

# At the right edge (the window manager stops the drag there) the pin is on the window again.
drag_to 1200 "$wy"
read -r wx wy _ _ <<<"$(e2e_client_geometry "$win")"
[ $((wx + ww)) -ge 1280 ] || e2e_fail "the window was not dragged to the right edge (client left $wx)"
pin=$(e2e_wait_sized "$pid" 49 20) || e2e_fail "no pin on the window at the right edge"
read -r px py _ _ <<<"$(e2e_client_geometry "$pin")"
xdotool mousemove $((px + 24)) $((py + 10)) click 1
sleep 0.2
xdotool mousemove 600 600
hidden=no
for i in $(seq 1 30); do
    [ "$(xwininfo -id "$win" | awk '/Map State/{print $3}')" != IsViewable ] && { hidden=yes; break; }
    sleep 0.1
done
[ "$hidden" = yes ] || e2e_fail "the window neither parked nor hid (client left $(e2e_client_geometry "$win"))"

# fully_open: the window's client area ends at the screen's right edge (its frame one pixel past).
fully_open() {
    local i x w
    for i in $(seq 1 50); do
        read -r x _ w _ <<<"$(e2e_client_geometry "$win")"
        [ $((x + w)) = 1280 ] && return 0
        sleep 0.1
    done
    echo "client area from $x, $w wide" >&2
    return 1
}
# Brought back part way out (as a place saved during a slide is restored), it opens fully.
xdotool windowmove "$win" 1150 y
xdotool windowactivate "$win" 2>/dev/null || true
fully_open || e2e_fail "the window brought back is not fully open at the edge"

# OK in the settings dialog (from the main menu, third entry from the end) runs start-up again.
xdotool mousemove --window "$win" 256 19 click 1
sleep 0.7
xdotool key Up Up Up Return
e2e_wait_window '^Settings$' 10 >/dev/null || e2e_fail "the menu's Settings entry opened no dialog"
sleep 0.5
xdotool key Return
e2e_wait_shown '^Settings$' no || e2e_fail "OK did not close the settings dialog"
sleep 1
win=$(e2e_wait_window '^Korvanlet$' 10) || e2e_fail "no main window after OK"
fully_open || e2e_fail "after OK in the settings the window is not fully open at the edge"
echo "ok"
