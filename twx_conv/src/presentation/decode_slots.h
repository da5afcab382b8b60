#pragma once

#include "twx2/twx2_limits.h"

#include <cstddef>
#include <semaphore>

// Room for the pictures one converter decodes: its picture checks take a slot for each picture
// while they decode it, and its background cut-outs one for each picture they decode, kept while
// they cut the pictures, so that decoding never holds more than kMaxDecodeThreads pictures of the
// largest size at once besides the pictures kept decoded.
class DecodeSlots {
public:
    // Takes `count` slots (at most kMaxDecodeThreads), waiting for them, and gives them back when
    // it goes. Only one holder at a time may take more than one.
    class Taken {
    public:
        Taken(DecodeSlots& from, std::size_t count) : _slots(from), _count(count)
        {
            for (std::size_t i = 0; i < _count; ++i)
                _slots._free.acquire();
        }
        ~Taken() { _slots._free.release(static_cast<std::ptrdiff_t>(_count)); }
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;

    private:
        DecodeSlots& _slots;
        std::size_t _count;
    };

private:
    static constexpr std::ptrdiff_t kSlots = static_cast<std::ptrdiff_t>(Twx2Limits::kMaxDecodeThreads);
    std::counting_semaphore<kSlots> _free{kSlots};
};
