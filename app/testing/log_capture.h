/*
 * Installs a logger sink on construction that keeps only error-level messages, and clears it with
 * an empty sink on destruction. Copying is deleted because the sink captures this.
 */
#pragma once

#include "Utility/logger.h"

#include <string>
#include <vector>

// Collects the error lines of every logger while alive.
class ErrorLogCapture {
public:
    ErrorLogCapture()
    {
        Logger::setSink([this](Logger::Level level, std::string_view, std::string_view message) {
            if (level == Logger::Level::error)
                lines.emplace_back(message);
        });
    }
    ~ErrorLogCapture() { Logger::setSink({}); }
    ErrorLogCapture(const ErrorLogCapture&) = delete;
    ErrorLogCapture& operator=(const ErrorLogCapture&) = delete;

    std::vector<std::string> lines;
};
