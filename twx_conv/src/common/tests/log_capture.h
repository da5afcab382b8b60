#pragma once

#include "common/log.h"

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Collects the converter log's records while it lives; an inner capture takes them until it ends.
class LogCapture {
public:
    struct Record {
        std::string logger;
        std::string json;
        bool hasError = false;
        std::string error; // the error's text and the call stack
    };

    LogCapture() : _outer(active())
    {
        Log::config();
        active() = this;
        _previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(_previous);
        active() = _outer;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether a record of that logger contains the text.
    bool contains(const std::string& logger, const std::string& text) const
    {
        std::lock_guard lock(_mutex);
        for (const auto& record : records) {
            if (record.logger == logger && record.json.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<Record> records;

private:
    static LogCapture*& active()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }

    // A record's message: "<local time> <json>[ error: <text and stack>]".
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* capture = active();
        const std::string_view category = context.category ? context.category : "";
        if (!capture || !category.starts_with("Twx2Convert.")) {
            return;
        }
        const std::string text = message.toStdString();
        const size_t jsonStart = text.find(' ') + 1;
        const size_t errorStart = text.find("} error: ", jsonStart);
        Record record{std::string(category), text.substr(jsonStart), false, {}};
        if (errorStart != std::string::npos) {
            record.json = text.substr(jsonStart, errorStart + 1 - jsonStart);
            record.hasError = true;
            record.error = text.substr(errorStart + 9);
        }
        std::lock_guard lock(capture->_mutex);
        capture->records.push_back(std::move(record));
    }

    LogCapture* _outer;
    QtMessageHandler _previous = nullptr;
    mutable std::mutex _mutex;
};
