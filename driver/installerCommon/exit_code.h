#pragma once

// What a run reports; wWinMain returns it as the process's exit code.
constexpr int kExitDone = 0;     // done, or nothing to do
constexpr int kExitRestart = 1;  // done, and Windows asked for a restart
constexpr int kExitFailure = -1; // failure
