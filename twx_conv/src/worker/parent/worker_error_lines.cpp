#include "worker/parent/worker_error_lines.h"

#include "common/log.h"

#include <algorithm>
#include <utility>

std::int64_t WorkerErrorLines::room(Clock::time_point now)
{
    if (!_started || now >= resumeAt()) {
        sayLeftOut();
        _started = true;
        _secondStart = now;
        _readThisSecond = 0;
        _linesThisSecond = 0;
    }
    return kMostBytesPerSecond - _readThisSecond;
}

void WorkerErrorLines::take(std::string_view bytes)
{
    _readThisSecond += static_cast<std::int64_t>(bytes.size());
    while (!bytes.empty()) {
        if (_linesThisSecond >= kMostLinesPerSecond) {
            // Nothing more is logged this second: the rest is counted at the cost of a scan, and
            // the line it ends in left out up to its end.
            const auto ends = std::count(bytes.begin(), bytes.end(), '\n');
            _leftOut += static_cast<std::int64_t>(_line.size() + bytes.size()) - ends;
            _line.clear();
            _cutting = bytes.back() != '\n';
            return;
        }
        const std::size_t lineEnd = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, lineEnd);
        if (_cutting) {
            _leftOut += static_cast<std::int64_t>(piece.size());
        } else {
            const std::size_t fits = std::min(piece.size(), kLongestLine - _line.size());
            _line.append(piece.substr(0, fits));
            if (fits < piece.size()) {
                _leftOut += static_cast<std::int64_t>(piece.size() - fits);
                _cutting = true;
                log(true);
            }
        }
        if (lineEnd == std::string_view::npos)
            return;
        if (!_cutting)
            log(false);
        _cutting = false;
        bytes.remove_prefix(lineEnd + 1);
    }
}

void WorkerErrorLines::end()
{
    if (!_cutting && !_line.empty())
        log(false);
    _cutting = false;
    sayLeftOut();
}

void WorkerErrorLines::log(bool cut)
{
    const std::string line = std::exchange(_line, {});
    // Every line counts, an empty one too, so that a worker writing little else than line ends
    // costs no more than one writing long lines.
    if (++_linesThisSecond > kMostLinesPerSecond) {
        _leftOut += static_cast<std::int64_t>(line.size());
        return;
    }
    if (line.empty())
        return;
    // The line goes in as a string of the record: its bytes cannot make a record of their own.
    Log::warn("The converter's worker wrote to its error output.", [&] {
        Log::Data data{{"worker", _pid}, {"line", line}};
        if (cut)
            data["cut"] = true;
        return data;
    });
}

void WorkerErrorLines::sayLeftOut()
{
    if (_leftOut == 0)
        return;
    Log::warn("The converter's worker wrote more to its error output than the log takes; the rest was left out.", [&] {
        return Log::Data{{"worker", _pid}, {"leftOutBytes", _leftOut}};
    });
    _leftOut = 0;
}
