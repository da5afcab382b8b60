#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Starts one outside program without a shell and waits for its exit code.
class ProcessRunnerIf {
public:
    virtual ~ProcessRunnerIf() = default;

    virtual QCoro::Task<int> run(QString executable, QStringList arguments) = 0;
    // Kills the process started last, if any, and forgets it.
    virtual void dispose() = 0;
};
