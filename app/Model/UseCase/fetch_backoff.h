#pragma once

#include <chrono>
#include <optional>

// When the file the projector keeps offering is fetched again after it was refused as past the
// storing bound: the wait doubles from twice the pass interval up to kMaxWait, and starts over
// once the projector's offer changes.
class FetchBackoff {
public:
    static constexpr std::chrono::milliseconds kMaxWait = std::chrono::minutes(5);

    explicit FetchBackoff(std::chrono::milliseconds pass);

    // Whether a fetch may be tried at this moment of the monotonic clock.
    bool due(std::chrono::milliseconds now) const;
    // The offered file was refused at `now`; answers the wait before it is fetched again.
    std::chrono::milliseconds refused(std::chrono::milliseconds now);
    // The offer changed: no file waiting, or a file received.
    void reset();

private:
    std::chrono::milliseconds _pass;
    std::chrono::milliseconds _wait;
    std::optional<std::chrono::milliseconds> _retryAt;
};
