#pragma once

// A core file of the program would hold the master password and every value shown in clear. The
// process is made non-dumpable (no core file, no attaching by other processes of the user, its
// /proc entries the superuser's) and its core size limit, soft and hard, set to zero, inherited by
// every process it starts. Called once, first thing at start. False when either step failed.
[[nodiscard]] bool KeepSecretsOutOfCoreDumps();
