# A new record of one line of 9,008 letters, which the editor cuts into paragraphs at 4,000 and
# 8,000 characters: the caret is taken to character 3,990 with the arrow keys, Shift+Right twenty
# times selects twenty characters across the first cut, and Return breaks the line there. The
# auto-save writes the record, and the database on disk holds the line break in place of the
# selection.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
password='Copper Lantern 58 Meadow!'

e2e_start_new_database "$password"
pid=$E2E_PID
database=$E2E_DATABASE
sleep 1
line=$(python3 -c "print(''.join(chr(97 + i % 26) for i in range(9008)), end='')")
printf '%s' "$line" | xclip -selection clipboard -i
created=$(stat -c %y "$database")

xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool key --clearmodifiers ctrl+v
sleep 0.5
xdotool key --clearmodifiers ctrl+Home
xdotool key --delay 1 --repeat 3990 Right
xdotool key --delay 5 --repeat 20 shift+Right
sleep 0.3
xdotool key Return
# Nothing more is pressed: the auto-save writes the file three seconds after the last key.
e2e_wait_changed "$database" "$created" 10 || e2e_fail "the record was not saved by itself"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
# Twenty presses of Shift+Right select twenty characters, the cut at 4,000 counting for none.
e2e_check_record "$database" "$password" "${line:0:3990}\\n${line:4010}" \
    "the saved record does not hold the line break in place of the twenty selected characters"
echo "ok"
