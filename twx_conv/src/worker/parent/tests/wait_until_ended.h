#pragma once

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>

// Whether the process `pid` has ended: a zombie, or gone.
inline bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

// Waits without turning the event loop, which therefore reaps nothing, until the process `pid`
// has ended; at most `most`. Whether it has.
inline bool waitWithoutTheEventLoopUntilEnded(qint64 pid, std::chrono::milliseconds most)
{
    QElapsedTimer waited;
    waited.start();
    while (!processEnded(pid) && waited.elapsed() < most.count())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return processEnded(pid);
}
