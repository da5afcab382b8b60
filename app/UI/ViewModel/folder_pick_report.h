#pragma once

#include <QCoroTask>

#include <functional>

// Awaits a save-folder pick and, when the picked folder was refused, the page's report of it
// (a callback, as the page may have gone by then).
template <class Pick>
QCoro::Task<> reportRefusedPick(QCoro::Task<Pick> picking, std::function<QCoro::Task<>()> refused)
{
    const Pick pick = co_await std::move(picking);
    if (pick != Pick::invalid)
        co_return;
    auto report = refused();
    co_await std::move(report);
}
