#pragma once

#include "Model/DriverInterface/process_runner_if.h"

#include <memory>

class QProcess;

// Starts a program directly (no shell), each argument passed as one argument, and waits for
// its exit without blocking the event loop.
class ProcessRunner final : public ProcessRunnerIf {
public:
    QCoro::Task<int> run(QString executable, QStringList arguments) override;
    void startDetached(QString executable, QStringList arguments) override;
    void dispose() override;

private:
    // Shared with the waiting run, so replacing or disposing it never pulls the process
    // out from under a wait.
    std::shared_ptr<QProcess> _process;
};
