#pragma once

#include <functional>
#include <string>
#include <string_view>

// Leveled logger (debug, info, error). Prints only in development builds.
class Logger {
public:
    enum class Level { debug, info, error };
    using Sink = std::function<void(Level, std::string_view tag, std::string_view message)>;

    explicit Logger(std::string tag = {});

    void debug(std::string_view message) const;
    void info(std::string_view message) const;
    void error(std::string_view message) const;

    const std::string& tag() const { return _tag; }

    // Replaces where lines go (tests capture them); an empty sink restores stderr.
    static void setSink(Sink sink);

private:
    void write(Level level, std::string_view message) const;

    std::string _tag;
};
