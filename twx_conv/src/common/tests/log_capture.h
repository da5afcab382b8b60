#pragma once

#include "common/log.h"
#include "common/tests/log_rules.h"

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Collects the converter log's records while it lives, its every level turned on (a release
// build writes none otherwise); an inner capture takes them until it ends.
class LogCapture {
public:
    struct Record {
        std::string logger;
        std::string json;
        bool hasError = false;
        std::string error; // the error's text and the call stack
    };

    LogCapture()
    {
        Log::config();
        std::lock_guard lock(mutex());
        _outer = active();
        active() = this;
        _previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Work still running on other threads may log as the capture goes: a record is added under
    // the lock that ends the capture, so it lands in a capture that lives or in none.
    ~LogCapture()
    {
        std::lock_guard lock(mutex());
        qInstallMessageHandler(_previous);
        active() = _outer;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether a record of that logger contains the text.
    bool contains(const std::string& logger, const std::string& text) const
    {
        std::lock_guard lock(mutex());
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
    // Guards which capture is active and the records of all.
    static std::mutex& mutex()
    {
        static std::mutex guard;
        return guard;
    }

    // A record's message: "<local time> <json>[ error: <text and stack>]".
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        const std::string_view category = context.category ? context.category : "";
        if (!category.starts_with("Twx2Convert.")) {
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
        std::lock_guard lock(mutex());
        if (LogCapture* capture = active())
            capture->records.push_back(std::move(record));
    }

    const LogRules _converterOn = LogRules::converterLogOn();
    LogCapture* _outer = nullptr;
    QtMessageHandler _previous = nullptr;
};
