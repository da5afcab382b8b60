#pragma once

#include "presentation/javascript_engine_handle.h"

#include <QThread>

#include <chrono>
#include <memory>

// Engines whose owners went. Each engine's thread is finished on a thread of its own, off the
// owner's, all at once: its script running now ends, and one still running after the grace
// (a loop) is interrupted (an engine interrupted between promise jobs fails, so that is kept
// for scripts that do not end). What it uses lives until it has ended.
namespace JavascriptEngineRetirement {

void finish(std::shared_ptr<QThread> thread, std::shared_ptr<JavascriptEngineHandle> engine,
            std::chrono::milliseconds grace);
// Blocks until every engine handed over has ended. Runs as the application object goes, so that
// no engine outlives it.
void waitForAll();

} // namespace JavascriptEngineRetirement
