#pragma once

// Start of the starter program.
namespace mdlStarter {

// Leaves the session of the terminal it was started from, so that a hang-up or Ctrl+C there
// does not end it, and gives up its standard input. A process group leader cannot open a new
// session: it forks first, and the original process, for which this returns false, ends.
[[nodiscard]] bool DetachFromSession();

// Runs the starter: ends at once when another copy runs, else serves its channel until "Close".
int Main(int argc, char *argv[]);

} // namespace mdlStarter
