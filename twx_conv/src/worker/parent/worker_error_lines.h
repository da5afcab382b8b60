#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a worker writes to its error output, cut into lines for the converter's log (with the
// worker's pid), within bounds that a worker writing without pause cannot move: a line holds at
// most kLongestLine bytes (a longer one is cut, marked and its rest left out), and each second
// at most kMostLinesPerSecond lines are looked at (empty ones are not logged) and
// kMostBytesPerSecond bytes read. What is left out is counted in bytes (line ends aside) and said
// once, as the next second begins or the output ends.
class WorkerErrorLines {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kLongestLine = 4096;
    // A sanitizer's report, the longest thing an honest worker writes at once, is a few hundred
    // lines of some tens of KiB. A debug build's worker writes its own log there too, verbose, at
    // up to a few MiB a second: reading that much costs the parent a few milliseconds a second,
    // and holds the worker back only past it.
    static constexpr int kMostLinesPerSecond = 500;
    static constexpr std::int64_t kMostBytesPerSecond = 4 * 1024 * 1024;

    explicit WorkerErrorLines(std::int64_t pid) : _pid(pid) {}

    // How many bytes may be read at `now`: none once this second's are read, until resumeAt().
    std::int64_t room(Clock::time_point now);
    Clock::time_point resumeAt() const { return _secondStart + std::chrono::seconds(1); }
    // Bytes read, at most the room given last.
    void take(std::string_view bytes);
    // Bytes given up unread.
    void leaveOut(std::int64_t bytes) { _leftOut += bytes; }
    // The output has ended (or is given up): the line under way is logged, what was left out said.
    void end();

private:
    void log(bool cut);
    void sayLeftOut();

    const std::int64_t _pid;
    std::string _line;     // the line under way
    bool _cutting = false; // its first kLongestLine bytes are logged; the rest is left out
    Clock::time_point _secondStart;
    bool _started = false;
    std::int64_t _readThisSecond = 0;
    int _linesThisSecond = 0;
    std::int64_t _leftOut = 0; // bytes not logged since it was said last
};
