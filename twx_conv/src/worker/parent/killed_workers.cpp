#include "worker/parent/killed_workers.h"

#include "common/log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <vector>

namespace {

struct Held {
    std::vector<QProcess*> processes; // owned
    bool reapsAtExit = false;
};

// Goes with the program's static objects, after the application object: a worker still held
// then is leaked, and the leak checker says so.
Held& holding()
{
    static Held state;
    return state;
}

} // namespace

namespace KilledWorkers {

void hold(std::unique_ptr<QProcess> killed)
{
    Held& state = holding();
    QProcess* const process = killed.release();
    state.processes.push_back(process);
    QObject::connect(process, &QObject::destroyed, [process] { std::erase(holding().processes, process); });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (!state.reapsAtExit && QCoreApplication::instance()) {
        qAddPostRoutine([] { reapAll(); });
        state.reapsAtExit = true;
    }
}

bool reapAll(std::chrono::milliseconds deadline)
{
    const QDeadlineTimer until(deadline);
    // Those ended are freed here too: their deferred delete may never be delivered.
    const std::vector<QProcess*> processes = holding().processes;
    for (QProcess* process : processes) {
        if (process->state() == QProcess::NotRunning ||
            process->waitForFinished(static_cast<int>(until.remainingTime())))
            delete process;
    }
    Held& state = holding();
    state.reapsAtExit = false;
    if (state.processes.empty())
        return true;
    Log::warn("Killed workers are not reaped past the wait; they are left to the process's end.", [&] {
        return Log::Data{{"held", state.processes.size()}, {"waitedMs", deadline.count()}};
    });
    return false;
}

std::size_t held()
{
    return holding().processes.size();
}

} // namespace KilledWorkers
