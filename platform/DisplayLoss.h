#pragma once

#include <functional>

// Runs keep once when the connection to the X display is lost, just before the process is ended
// from below the program: by the X library's I/O error handling, or by the toolkit's X11 plugin,
// which says so in a warning and then exits. An empty keep stops it. Runs inside the failing call:
// keep must not touch the display.
void OnDisplayLost(std::function<void()> keep);
