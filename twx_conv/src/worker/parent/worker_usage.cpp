#include "worker/parent/worker_usage.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <csignal>
#include <optional>

namespace {

QByteArray readProc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fields of a stat file after the program's name, which, in parentheses, may hold spaces;
// the fields after it do not. The first is the state.
QList<QByteArray> statFields(const QString& path)
{
    const QByteArray line = readProc(path);
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 ? QList<QByteArray>() : line.mid(nameEnd + 2).split(' ');
}

// The folders of the worker's threads but its main one.
QStringList otherThreads(std::int64_t pid, const QString& proc)
{
    const QString tasks = QStringLiteral("%1/%2/task/").arg(proc).arg(pid);
    QStringList threads;
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (thread != QString::number(pid))
            threads << tasks + thread;
    }
    return threads;
}

// The peak memory in a status file; nothing when it shows no memory (a thread that has ended).
std::optional<std::int64_t> peakIn(const QString& status)
{
    for (const QByteArray& line : readProc(status).split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return std::nullopt;
}

} // namespace

std::int64_t workerPeakKiB(std::int64_t pid, const QString& proc)
{
    if (pid <= 0)
        return 0;
    if (const std::optional<std::int64_t> peak = peakIn(QStringLiteral("%1/%2/status").arg(proc).arg(pid)))
        return *peak;
    for (const QString& thread : otherThreads(pid, proc)) {
        if (const std::optional<std::int64_t> peak = peakIn(thread + QStringLiteral("/status")))
            return *peak;
    }
    return 0;
}

bool workerMainThreadEnded(std::int64_t pid, const QString& proc)
{
    const QList<QByteArray> main = statFields(QStringLiteral("%1/%2/stat").arg(proc).arg(pid));
    if (pid <= 0 || main.isEmpty() || main[0] != "Z")
        return false;
    // A thread on its way out with the whole process (an exit, a fatal signal) has SIGKILL among
    // its own pending signals (the 31st field) until it takes it, then the kernel's PF_EXITING
    // among its flags (the 9th): the main thread of such a process may end first.
    constexpr unsigned long long kExiting = 0x4;
    constexpr unsigned long long kKillPending = 1ULL << (SIGKILL - 1);
    for (const QString& thread : otherThreads(pid, proc)) {
        const QList<QByteArray> fields = statFields(thread + QStringLiteral("/stat"));
        if (fields.size() < 29 || fields[0] == "Z" || fields[0] == "X")
            continue;
        if ((fields[6].toULongLong() & kExiting) == 0 && (fields[28].toULongLong() & kKillPending) == 0)
            return true;
    }
    return false;
}
