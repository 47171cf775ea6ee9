# Stored window bounds far larger than the screen, as a damaged settings file may hold them: under
# a window manager the whole window, its frame included, comes up inside the work area, filling it.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
"$KORVANLET_BIN_DIR/e2e_settings" --program Korvanlet WindowsfrmMain.0.Set=1 WindowsfrmMain.0.Left=-1000000000 \
    WindowsfrmMain.0.Top=-1000000000 WindowsfrmMain.0.Right=1000000000 WindowsfrmMain.0.Bottom=1000000000 \
    >/dev/null || e2e_fail "no settings file"
e2e_start_korvanlet
read -r screen_width screen_height <<<"$(xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')"
# The window manager frames the window; the program fits the framed window once it is shown.
fits=no
for i in $(seq 1 100); do
    extents=$(xprop -id "$E2E_WINDOW" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    read -r x y width height <<<"$(e2e_client_geometry "$E2E_WINDOW")"
    if [ -n "$extents" ] && [ "$top" -gt 0 ] && [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] \
        && [ $((x + width + right)) -le "$screen_width" ] && [ $((y + height + bottom)) -le "$screen_height" ]; then
        fits=yes
        break
    fi
    sleep 0.1
done
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/bounds_1e9.png"
[ "$fits" = yes ] || e2e_fail "the framed window at $x,$y ${width}x$height (frame $extents) is not inside ${screen_width}x$screen_height"
# The stored bounds were read: the window takes the work area, far larger than its first size.
[ "$width" -gt $((screen_width * 3 / 4)) ] && [ "$height" -gt $((screen_height * 3 / 4)) ] \
    || e2e_fail "the window came up at ${width}x$height, not from the stored bounds"
kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
