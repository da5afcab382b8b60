#include "UI/ViewModel/connection_manager_exit_gate.h"

void ConnectionManagerExitGate::close()
{
    _isClosed = true;
    // Each set resumes its handler at once, which may start another wait: take the list first.
    const auto waits = std::exchange(_waits, {});
    for (const auto& wait : waits)
        if (const auto done = wait.lock())
            done->set();
}

QCoro::Task<bool> ConnectionManagerExitGate::closed(QCoro::Task<> dialog)
{
    const std::optional<bool> shown = co_await answer([](QCoro::Task<> d) -> QCoro::Task<bool> {
        co_await std::move(d);
        co_return true;
    }(std::move(dialog)));
    co_return shown.has_value();
}
