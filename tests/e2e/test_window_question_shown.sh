# Without a tray (openbox alone), the window at the screen's edge is an edge panel. Esc puts it
# away and locks; when the changes cannot be saved (the database lies on a small file system of
# its own, which is full) the lock asks whether to lose them. While that question is open the
# window stays on the screen with it (put away, the window manager would minimise the question
# along with it); once it is answered, the window is put away.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
password='Copper Lantern 58 Meadow!'

e2e_start_on_full_disk "$E2E_ROOT/small" "$password"

windows() { xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null | wc -l; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
e2e_new_record "Login: asked about"
shown=$(windows)
# Esc ends the edit and saves, which fails: a box tells so and is closed.
xdotool key Escape
for i in $(seq 1 50); do [ "$(windows)" -gt "$shown" ] && break; sleep 0.1; done
[ "$(windows)" -gt "$shown" ] || e2e_fail "the failed save was not told"
xdotool key Return
for i in $(seq 1 50); do [ "$(windows)" -le "$shown" ] && break; sleep 0.1; done
sleep 0.5

# At its default place the window touches the screen's left edge: an edge panel.
read -r x _ _ _ <<<"$(e2e_client_geometry "$win")"
[ "$x" -le 1 ] || e2e_fail "the window is not at the screen's edge (x = $x)"
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key Escape
# The question: another shown window of the program's, larger than the edge panel's pin.
question=""
for i in $(seq 1 50); do
    for w in $(xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null | grep -vx "$win" || true); do
        read -r _ _ ww wh <<<"$(e2e_client_geometry "$w")"
        [ "${ww:-0}" -gt 100 ] && [ "${wh:-0}" -gt 50 ] && { question=$w; break; }
    done
    [ -n "$question" ] && break
    sleep 0.1
done
[ -n "$question" ] || e2e_fail "Esc did not ask whether to lose the changes"
# The slide's refusal and the fade-out take a moment: the window and its question stay all along.
for i in $(seq 1 20); do
    viewable "$win" || e2e_fail "the window went away under its open question ($((i * 2))00 ms)"
    viewable "$question" || e2e_fail "the question went away unanswered ($((i * 2))00 ms)"
    sleep 0.2
done
# No (the default) keeps the changes; the window is put away as Esc asked.
xdotool key Return
e2e_wait_unmapped "$win" 10 || e2e_fail "the window stayed on the screen after the answer"
kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended"
echo "ok"
