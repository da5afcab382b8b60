#pragma once

#include <chrono>
#include <functional>

// The ends of what an owner that went left running (an engine's thread, a file still being read):
// each runs on a thread of its own, off the owner's, all at once, and owns what it touches.
namespace Retirement {

// How long the application's end waits for the endings still running: past an engine's grace
// before it is interrupted, yet short enough that a thread stuck for good does not hold the exit.
inline constexpr std::chrono::milliseconds kExitWait = std::chrono::seconds(3);

void finish(std::function<void()> ending);
// Blocks until every ending handed over has run or the deadline has passed, and answers whether
// all have run; those still running are logged and left to the process's end. Runs as the
// application object goes, so that nothing left running outlives it unless it is stuck.
bool waitForAll(std::chrono::milliseconds deadline = kExitWait);

} // namespace Retirement
