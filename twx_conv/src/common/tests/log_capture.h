#pragma once

#include "common/log.h"

#include <string>
#include <vector>

// Collects the converter log's records while it lives.
class LogCapture {
public:
    struct Record {
        std::string logger;
        std::string json;
        bool hasError = false;
    };

    LogCapture()
    {
        Log::config();
        Log::setSink([this](const std::string& logger, const std::string& json, const std::exception* error) {
            records.push_back({logger, json, error != nullptr});
        });
    }
    ~LogCapture() { Log::setSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether a record of that logger contains the text.
    bool contains(const std::string& logger, const std::string& text) const
    {
        for (const auto& record : records) {
            if (record.logger == logger && record.json.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<Record> records;
};
