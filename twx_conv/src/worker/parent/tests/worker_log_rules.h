#pragma once

#include <QByteArray>
#include <QtGlobal>

// The logging rules of the workers started while it lives: their QT_LOGGING_RULES, which the
// parent hands on. A release build's worker writes none of its own log otherwise; a test that
// looks for a record of the worker's turns it on here. The variable as it was comes back after.
class WorkerLogRules {
public:
    explicit WorkerLogRules(const QByteArray& rules)
        : _had(qEnvironmentVariableIsSet(kVariable)), _before(qgetenv(kVariable))
    {
        qputenv(kVariable, rules);
    }
    ~WorkerLogRules()
    {
        if (_had)
            qputenv(kVariable, _before);
        else
            qunsetenv(kVariable);
    }
    WorkerLogRules(const WorkerLogRules&) = delete;
    WorkerLogRules& operator=(const WorkerLogRules&) = delete;

private:
    static constexpr const char* kVariable = "QT_LOGGING_RULES";
    const bool _had;
    const QByteArray _before;
};
