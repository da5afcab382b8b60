#include "Model/UseCase/fetch_backoff.h"

#include <algorithm>

FetchBackoff::FetchBackoff(std::chrono::milliseconds pass) : _pass(pass), _wait(pass) {}

bool FetchBackoff::due(std::chrono::milliseconds now) const
{
    return !_retryAt || now >= *_retryAt;
}

std::chrono::milliseconds FetchBackoff::refused(std::chrono::milliseconds now)
{
    // At least a millisecond, so that a pass interval of zero still doubles.
    _wait = std::min(std::max(_wait * 2, std::chrono::milliseconds(1)), kMaxWait);
    _retryAt = now + _wait;
    return _wait;
}

void FetchBackoff::reset()
{
    _wait = _pass;
    _retryAt.reset();
}
