#pragma once

#include <QProcess>

#include <chrono>
#include <cstddef>
#include <memory>

// Killed workers that the kernel had not let go of within the reap wait. They are held here,
// process-wide, until the event loop hears of their end, and reaped as the application object
// goes, so that none outlives the program unreaped and unfreed. Used on the application's thread.
namespace KilledWorkers {

// How long the application's end waits for them all: past the teardown of a killed worker on a
// loaded machine, short enough that closing is not held.
inline constexpr std::chrono::milliseconds kExitWait = std::chrono::seconds(1);

// Takes a worker that has been sent SIGKILL and is not reaped yet.
void hold(std::unique_ptr<QProcess> killed);
// Reaps and frees those held, waiting at most `deadline` for them all; whether none is left.
// One the kernel holds past it stays held, logged. Runs as the application object goes.
bool reapAll(std::chrono::milliseconds deadline = kExitWait);
// How many are held.
std::size_t held();

} // namespace KilledWorkers
