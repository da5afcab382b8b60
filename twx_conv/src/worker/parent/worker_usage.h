#pragma once

#include <QString>

#include <cstdint>

// What /proc shows of a running worker, for the parent's watch. `proc` is where it is mounted.

// The worker's peak resident memory in KiB (VmHWM: the kernel keeps it as memory is let go, so
// a peak between two looks shows); zero once it is gone. Once its main thread has ended, whose
// status then shows no memory, it is read from a thread that runs on: the memory is the same for
// all.
std::int64_t workerPeakKiB(std::int64_t pid, const QString& proc = QStringLiteral("/proc"));

// The worker's main thread has ended while another of its threads runs on, not on its way out
// with the whole process. Such a worker answers nothing more (its event loop was on that
// thread), but its other threads may still use memory and CPU time.
bool workerMainThreadEnded(std::int64_t pid, const QString& proc = QStringLiteral("/proc"));
