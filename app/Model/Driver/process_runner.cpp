#include "Model/Driver/process_runner.h"

#include <QCoroProcess>
#include <QProcess>

#include <coroutine>
#include <utility>

namespace {

// Resumes once the process has either started or failed to start. The failure arrives later
// than start() returns and after the state change, so both signals are watched; the waiting
// coroutine resumes from the event loop, never from inside QProcess.
class StartOutcome {
public:
    explicit StartOutcome(QProcess& process) : _process(process) {}

    bool await_ready() const { return _process.state() != QProcess::Starting; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        const auto settle = [this, waiting](bool started) {
            QObject::disconnect(_startedConnection);
            QObject::disconnect(_failedConnection);
            _started = started;
            QMetaObject::invokeMethod(
                &_process, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        };
        _startedConnection = QObject::connect(&_process, &QProcess::started, &_process, [settle] { settle(true); });
        _failedConnection =
            QObject::connect(&_process, &QProcess::errorOccurred, &_process, [settle] { settle(false); });
    }

    bool await_resume() const { return _started || _process.state() == QProcess::Running; }

private:
    QProcess& _process;
    bool _started = false;
    QMetaObject::Connection _startedConnection;
    QMetaObject::Connection _failedConnection;
};

} // namespace

QCoro::Task<int> ProcessRunner::run(QString executable, QStringList arguments)
{
    // Deleted from the event loop: the last owner may let go inside one of its signals.
    const std::shared_ptr<QProcess> process(new QProcess, [](QProcess* p) { p->deleteLater(); });
    process->setProgram(executable);
    process->setArguments(arguments);
    // Nothing is written to the program and its output is not used.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Remembered from the start, so dispose reaches a program that is still starting; a
    // program that fails to start puts the earlier one back.
    const auto previous = std::exchange(_process, process);
    process->start();
    const bool started = co_await StartOutcome(*process);
    if (!started) {
        if (_process == process)
            _process = previous;
        throw ProcessStartError(process->errorString().toStdString());
    }
    if (process->state() != QProcess::NotRunning)
        co_await qCoro(*process).waitForFinished(-1);
    co_return process->exitCode();
}

void ProcessRunner::startDetached(QString executable, QStringList arguments)
{
    QProcess process;
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw ProcessStartError(process.errorString().toStdString());
}

void ProcessRunner::dispose()
{
    if (!_process)
        return;
    _process->kill();
    _process.reset();
}
