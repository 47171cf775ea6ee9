# The copy stack of the real program: a click on a hidden value in the records view queues the
# fields of its paragraph; two clicks into another program's text fields paste them there in
# order, each once.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
export STANDIN_OUT="$E2E_ROOT/form.txt"
e2e_start_new_database 'Copper Lantern 58 Meadow!'
win=$E2E_WINDOW
sleep 1
xdotool windowmove --sync "$win" 600 100 || true
sleep 0.5
# A long hidden value fills several lines of the records view below "Login: jane".
secret="k$(printf 'q%.0s' $(seq 1 150))z"
xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool type --delay 20 "Login: jane"
xdotool key Return
xdotool type --delay 5 "Password*: $secret"
xdotool key ctrl+Return
sleep 1
python3 "$KORVANLET_E2E_DIR/standin_form.py" &
E2E_PIDS+=($!)
e2e_wait_window '^Stand-in form$' 20 >/dev/null || e2e_fail "the stand-in form did not start"
for i in $(seq 1 50); do [ -s "$STANDIN_OUT.fields" ] && break; sleep 0.1; done
[ -s "$STANDIN_OUT.fields" ] || e2e_fail "the stand-in form did not place its fields"
sleep 0.5

read -r X Y W H < <(e2e_client_geometry "$win")
xdotool mousemove $((X + 130)) $((Y + 150)) click 1
sleep 0.7
e2e_window_shown '^Korvanlet$' || e2e_fail "the main window went away"
# Each click holds the button a moment, as a user's does, so that the program sees the text
# cursor of the field under the pointer.
while read -r fx fy; do
    xdotool mousemove "$fx" "$fy"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    xdotool mouseup 1
    sleep 0.8
done <"$STANDIN_OUT.fields"
sleep 0.5
expected=$(printf 'jane\n%s' "$secret")
[ "$(cat "$STANDIN_OUT" 2>/dev/null)" = "$expected" ] ||
    e2e_fail "the fields hold '$(cat "$STANDIN_OUT" 2>/dev/null)' instead of the queued values in order"
echo "ok"
