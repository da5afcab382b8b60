#pragma once

#include <functional>

// The ends of what an owner that went left running (an engine's thread, a file still being read):
// each runs on a thread of its own, off the owner's, all at once, and owns what it touches.
namespace Retirement {

void finish(std::function<void()> ending);
// Blocks until every ending handed over has run. Runs as the application object goes, so that
// nothing left running outlives it.
void waitForAll();

} // namespace Retirement
