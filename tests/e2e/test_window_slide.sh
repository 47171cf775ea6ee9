# The window as an edge panel under X without a window manager: moved to x = -300 it slides in
# to leave a 6-pixel strip at the left edge, slides out to x = -1 when the pointer rests on the
# outermost pixel, and back in when the pointer leaves. Its pin switches "SlideOut"; switched on,
# it puts the window away into the edge, where it stays shown and comes out again under the
# pointer.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1
# Another program takes the keyboard, and a press elsewhere ends the opening of the start.
python3 -c "import tkinter; r = tkinter.Tk(); r.geometry('120x80+700+500'); r.after(300, r.focus_force); r.after(30000, r.destroy); r.mainloop()" &
E2E_PIDS+=($!)
sleep 1
xdotool mousemove 760 540 mousedown 1 sleep 0.1 mouseup 1

left() { xdotool getwindowgeometry "$win" | sed -n 's/.*Position: \(-\{0,1\}[0-9]*\),.*/\1/p'; }
width() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }
# wait_left X: the window's left edge reaches X within five seconds.
wait_left() {
    local i
    for i in $(seq 1 50); do
        [ "$(left)" = "$1" ] && return 0
        sleep 0.1
    done
    echo "left edge at $(left), expected $1" >&2
    return 1
}

w=$(width)
parked=$((6 - w))
xdotool windowmove "$win" -300 100
wait_left "$parked" || e2e_fail "the window did not slide in to a 6-pixel strip"
xdotool mousemove 0 300
wait_left -1 || e2e_fail "the window did not slide out with the pointer resting on its strip"
sleep 0.5
[ "$(left)" = "-1" ] || e2e_fail "the open window did not stay out under the pointer"
xdotool mousemove 800 300
wait_left "$parked" || e2e_fail "the window did not slide back in when the pointer left"

xdotool mousemove 0 300
wait_left -1 || e2e_fail "the window did not slide out for the pin"
pin=$(e2e_wait_sized "$pid" 49 20) || e2e_fail "no pin on the open edge panel"
read -r px py _ _ <<<"$(e2e_client_geometry "$pin")"
# "SlideOut" is on by default: the first click switches it off and the window stays out.
xdotool mousemove $((px + 24)) $((py + 10)) click 1
sleep 0.5
[ "$(left)" = "-1" ] || e2e_fail "switching SlideOut off moved the window"
xdotool click 1
wait_left "$parked" || e2e_fail "switching SlideOut on did not put the window away into the edge"
[ "$(xwininfo -id "$win" | awk '/Map State/{print $3}')" = IsViewable ] || e2e_fail "the parked window is not shown"
xdotool mousemove 0 300
wait_left -1 || e2e_fail "the window put away by the pin did not come out under the pointer"
echo "ok"
