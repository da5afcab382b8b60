#pragma once

#include "Utility/async_event.h"
#include "Utility/background_tasks.h"
#include "Utility/logger.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

// The connection manager's waits on the screens' dialogs, ended by the exit: once the exit has
// begun a dialog still open counts as closed without an answer, so no handler keeps the exit
// waiting for the user. The dialog itself stays with the screens and goes with the window.
class ConnectionManagerExitGate {
public:
    explicit ConnectionManagerExitGate(Logger logger) : _dialogs(std::move(logger)) {}

    // The exit has begun: every wait ends now and every later one at once.
    void close();
    bool isClosed() const { return _isClosed; }

    // The dialog's answer, or none when the exit began before the user answered.
    template <class T>
    QCoro::Task<std::optional<T>> answer(QCoro::Task<T> dialog);
    // True when the user closed the dialog, false when the exit began first.
    QCoro::Task<bool> closed(QCoro::Task<> dialog);

private:
    template <class T>
    struct Answer {
        std::optional<T> value;
        // Set by the answer or by the exit, whichever comes first.
        AsyncEvent done;
    };

    template <class T>
    static QCoro::Task<> collect(QCoro::Task<T> dialog, std::shared_ptr<Answer<T>> answer)
    {
        answer->value = co_await std::move(dialog);
        answer->done.set();
    }

    bool _isClosed = false;
    std::vector<std::weak_ptr<AsyncEvent>> _waits;
    // The dialogs a wait was given up for run on here until the user or the window closes them.
    BackgroundTasks _dialogs;
};

template <class T>
QCoro::Task<std::optional<T>> ConnectionManagerExitGate::answer(QCoro::Task<T> dialog)
{
    const auto answer = std::make_shared<Answer<T>>();
    _dialogs.start(collect(std::move(dialog), answer), "dialog");
    if (_isClosed)
        answer->done.set();
    if (!answer->done.isSet()) {
        std::erase_if(_waits, [](const std::weak_ptr<AsyncEvent>& wait) { return wait.expired(); });
        _waits.push_back(std::shared_ptr<AsyncEvent>(answer, &answer->done));
        co_await answer->done.wait();
    }
    co_return answer->value;
}
