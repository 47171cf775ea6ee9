# The real program under X11: a value of a hidden field selected in the editor (the primary
# selection) and copied from there (the clipboard) leaves both when the database locks and when
# the program ends, taken off by the program itself; a plain value it selected and copied stays.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
export QT_QPA_PLATFORM=xcb
password='Copper Lantern 58 Meadow!'
secret='WXLmhTel3ymoPy'
selections="$E2E_ROOT/selections.log"
settings="$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"

e2e_watch_selections "$selections"

# select_and_copy LINE: starts a record holding LINE and a second line, selects the last word of
# LINE in the editor and copies it with Ctrl+C; fails unless both selections then hold it.
select_and_copy() {
    local word=${1##* }
    e2e_new_record "$1"
    xdotool key Return
    xdotool type --delay 30 "User: keeper"
    xdotool key Up End ctrl+shift+Left
    sleep 0.5
    [ "$(e2e_held primary)" = "$word" ] || e2e_fail "selecting \"$word\" in the editor did not make it the primary selection"
    xdotool key ctrl+c
    sleep 0.5
    [ "$(e2e_held clipboard)" = "$word" ] || e2e_fail "Ctrl+C in the editor did not copy \"$word\""
    xdotool key Escape
    sleep 1
}

e2e_start_new_database "$password"
sleep 1

# The lock takes a hidden value off both selections.
select_and_copy "Password*: $secret"
from=$(wc -l <"$selections")
e2e_lock
for i in $(seq 1 50); do
    [ "$(e2e_held primary)" != "$secret" ] && [ "$(e2e_held clipboard)" != "$secret" ] && break
    sleep 0.1
done
[ "$(e2e_held primary)" != "$secret" ] || e2e_fail "the hidden value is still the primary selection after the lock"
[ "$(e2e_held clipboard)" != "$secret" ] || e2e_fail "the hidden value is still on the clipboard after the lock"
changes=$(tail -n +"$((from + 1))" "$selections" | sort)
[ "$changes" = $'CLIPBOARD set 0\nPRIMARY set 0' ] || e2e_fail "the lock did not empty both selections itself: $changes"

# A plain value stays where the program put it.
e2e_unlock "$password" "$settings"
select_and_copy "Note: plain words"
e2e_lock
[ "$(e2e_held primary)" = "words" ] || e2e_fail "the lock took a plain value off the primary selection"
[ "$(e2e_held clipboard)" = "words" ] || e2e_fail "the lock took a plain value off the clipboard"

# The end of the program takes a hidden value off both selections itself, before its own end
# would take them along (which a clipboard manager would keep).
e2e_unlock "$password" "$settings"
select_and_copy "PIN*: 9A7Wq2rXk"
from=$(wc -l <"$selections")
kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
sleep 0.5
changes=$(tail -n +"$((from + 1))" "$selections" | sort)
[ "$changes" = $'CLIPBOARD set 0\nPRIMARY set 0' ] || e2e_fail "the end did not empty both selections itself: $changes"
echo "ok"
