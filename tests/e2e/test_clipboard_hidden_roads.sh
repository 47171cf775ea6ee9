# The real program under X11: what the editor put on the primary selection and the clipboard
# while it showed a hidden value in clear is taken back by the program itself, on every road:
# only part of the value selected, the value typed over before the lock, and another database
# opened (Ctrl+N) before the lock, where the replacement already takes it back. A selection that
# another program has taken over by then stays that program's.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
export QT_QPA_PLATFORM=xcb
password='Copper Lantern 58 Meadow!'
selections="$E2E_ROOT/selections.log"
settings="$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"

e2e_watch_selections "$selections"

# put_in_editor LINE KEYS...: starts a record holding LINE and a second line, goes back to the end
# of LINE and presses KEYS (a selection); Ctrl+C copies it. Fails unless both selections then hold
# the expected text, given as EXPECTED.
put_in_editor() {
    local line="$1" expected="$2"
    shift 2
    e2e_new_record "$line"
    xdotool key Return
    xdotool type --delay 30 "User: keeper"
    xdotool key Up End "$@"
    sleep 0.5
    [ "$(e2e_held primary)" = "$expected" ] || e2e_fail "the selection in the editor is \"$(e2e_held primary)\", not \"$expected\""
    xdotool key ctrl+c
    sleep 0.5
    [ "$(e2e_held clipboard)" = "$expected" ] || e2e_fail "Ctrl+C in the editor did not copy \"$expected\""
}

# taken_back TEXT WHAT [SELECTION...]: neither selection holds TEXT, and the program emptied each
# SELECTION (CLIPBOARD and PRIMARY unless named) itself since line FROM of the watcher's log.
taken_back() {
    local text="$1" what="$2" i name
    shift 2
    [ $# -gt 0 ] || set -- CLIPBOARD PRIMARY
    for i in $(seq 1 50); do
        [ "$(e2e_held primary)" != "$text" ] && [ "$(e2e_held clipboard)" != "$text" ] && break
        sleep 0.1
    done
    [ "$(e2e_held primary)" != "$text" ] || e2e_fail "\"$text\" is still the primary selection $what"
    [ "$(e2e_held clipboard)" != "$text" ] || e2e_fail "\"$text\" is still on the clipboard $what"
    for name in "$@"; do
        tail -n +"$((from + 1))" "$selections" | grep -q "^$name set 0\$" \
            || e2e_fail "the program did not empty $name itself $what"
    done
}

e2e_start_new_database "$password"
first_database=$E2E_DATABASE
sleep 1

# Part of the value: "Qm2" of "Kx9-Qm2!zT".
put_in_editor 'Password*: Kx9-Qm2!zT' 'Qm2' Left Left Left shift+Left shift+Left shift+Left
xdotool key Escape
sleep 1
from=$(wc -l <"$selections")
e2e_lock
taken_back 'Qm2' "after the lock (part of a value)"

# The value typed over in the same edit before the lock.
e2e_unlock "$password" "$settings"
put_in_editor 'Password*: Zr5-Wq8!pL' 'Zr5-Wq8!pL' shift+Left shift+Left shift+Left shift+Left shift+Left \
    shift+Left shift+Left shift+Left shift+Left shift+Left
xdotool type --delay 30 'another'
xdotool key Escape
sleep 1
from=$(wc -l <"$selections")
e2e_lock
taken_back 'Zr5-Wq8!pL' "after the lock (value typed over)"

# Another program takes the primary selection over: it keeps it through the lock.
e2e_unlock "$password" "$settings"
put_in_editor 'Password*: Ty4-Bn6!cR' 'Bn6' Left Left Left shift+Left shift+Left shift+Left
xdotool key Escape
sleep 1
printf 'theirs' | xclip -selection primary -i
sleep 0.5
from=$(wc -l <"$selections")
e2e_lock
taken_back 'Bn6' "after the lock (another program's primary selection)" CLIPBOARD
[ "$(e2e_held primary)" = theirs ] || e2e_fail "the lock took another program's primary selection"
tail -n +"$((from + 1))" "$selections" | grep -q '^PRIMARY set 0$' && e2e_fail "the lock emptied another program's primary selection"

# Another database replaces the open one (Ctrl+N): the replacement takes the value back.
e2e_unlock "$password" "$settings"
put_in_editor 'PIN*: 7Hd-Pk3!vB' '7Hd-Pk3!vB' shift+Left shift+Left shift+Left shift+Left shift+Left \
    shift+Left shift+Left shift+Left shift+Left shift+Left
xdotool key Escape
sleep 1
from=$(wc -l <"$selections")
xdotool key --clearmodifiers ctrl+n
sleep 1
xdotool type --delay 20 "$password"
xdotool key Tab
xdotool type --delay 20 "$password"
xdotool key Return
for i in $(seq 1 100); do
    [ "$(find "$HOME/Documents" -maxdepth 1 -type f | wc -l)" -ge 2 ] && break
    sleep 0.1
done
[ "$(find "$HOME/Documents" -maxdepth 1 -type f | wc -l)" -ge 2 ] || e2e_fail "Ctrl+N created no second database"
[ -f "$first_database" ] || e2e_fail "the first database went"
taken_back '7Hd-Pk3!vB' "after another database was created"
echo "ok"
