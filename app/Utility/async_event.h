#pragma once

#include "Utility/clock.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <chrono>

// A one-shot completion signal: once set it stays set, and every wait returns.
class AsyncEvent : public QObject {
    Q_OBJECT
public:
    void set();
    bool isSet() const { return _set; }

    QCoro::Task<> wait();
    // True when the event was set before the time ran out.
    QCoro::Task<bool> waitFor(Clock& clock, std::chrono::milliseconds timeout);

signals:
    void changed();

private:
    bool _set = false;
};
