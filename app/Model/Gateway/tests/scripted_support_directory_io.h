#pragma once

#include "Model/DriverInterface/persistence_exceptions.h"
#include "Model/DriverInterface/support_directory_io_if.h"

#include <QCoroTimer>

#include <chrono>
#include <deque>

// The application-folder file in memory, with scripted failures (also of init), the
// bound file name and write delays, which the shared fake does not offer.
class ScriptedSupportDirectoryIO : public SupportDirectoryIOIF {
public:
    QString fileName;
    QString text;
    bool failInit = false;
    bool failRead = false;
    bool failWrite = false;
    // Delay of each following write, in order; missing entries complete at once.
    std::deque<std::chrono::milliseconds> writeDelays;
    int writes = 0;

    QCoro::Task<> init(QString name) override
    {
        if (failInit)
            throw GeneralException("cannot create folder");
        fileName = name;
        co_return;
    }
    QCoro::Task<QString> readFile() override
    {
        if (failRead)
            throw GeneralException("cannot read");
        co_return text;
    }
    QCoro::Task<> writeFile(QString newText) override
    {
        if (failWrite)
            throw GeneralException("disk full");
        if (!writeDelays.empty()) {
            auto delay = writeDelays.front();
            writeDelays.pop_front();
            co_await QCoro::sleepFor(delay);
        }
        text = newText;
        writes++;
    }
    QCoro::Task<> deleteFile() override
    {
        text.clear();
        co_return;
    }
};
