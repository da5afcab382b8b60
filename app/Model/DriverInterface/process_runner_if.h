#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The program could not be started; the text is the platform's reason.
class ProcessStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts one outside program without a shell and waits for its exit code.
class ProcessRunnerIf {
public:
    virtual ~ProcessRunnerIf() = default;

    // Fails with ProcessStartError when the program cannot be started.
    virtual QCoro::Task<int> run(QString executable, QStringList arguments) = 0;
    // Starts the program and lets it run on its own, also after this runner is gone.
    // Fails with ProcessStartError when the program cannot be started.
    virtual void startDetached(QString executable, QStringList arguments) = 0;
    // Kills the process started last, if any, and forgets it.
    virtual void dispose() = 0;
};
