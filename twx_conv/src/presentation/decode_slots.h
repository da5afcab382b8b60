#pragma once

#include "twx2/twx2_limits.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

// The memory one converter's pictures and script engine share (Twx2Limits::kMaxWorkingBytes).
// The engine holds the slides of the files accepted so far (Twx2Budget::engineBytes), the
// background cut-outs keep decoded pictures up to kMaxHeldDecodedBytes, and what is left is cut
// into slots of the largest decode (kMaxPictureAllocationMiB), at most kMaxDecodeThreads: the
// picture checks take a slot for each picture while they decode it, and the cut-outs one for
// each picture they decode, kept while they cut them. However large the engine's share, one
// decode goes on, so that no file waits for ever; the budget keeps the engine's share within
// what leaves room for it (Twx2Limits::kMaxEngineBytes).
class DecodeSlots {
public:
    static constexpr std::uint64_t kSlotBytes = Twx2Limits::kMaxPictureAllocationMiB * 1024ULL * 1024;

    // Takes `count` slots, waiting until they are free or no other holder has any (so a count
    // past the slots there are goes on alone), and gives them back when it goes. Only one holder
    // at a time may take more than one.
    class Taken {
    public:
        Taken(DecodeSlots& from, std::size_t count) : _slots(from), _count(count) { _slots.take(_count); }
        ~Taken() { _slots.give(_count); }
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;

    private:
        DecodeSlots& _slots;
        std::size_t _count;
    };

    // The engine's share now; it never waits, and leaves the pictures the slots that still fit.
    void holdForEngine(std::uint64_t bytes)
    {
        const std::lock_guard lock(_mutex);
        _engineBytes = bytes;
        _changed.notify_all();
    }

    // The slots there are now, taken or not.
    std::size_t slotCount() const
    {
        const std::lock_guard lock(_mutex);
        return slotsLocked();
    }

private:
    std::size_t slotsLocked() const
    {
        const std::uint64_t used = Twx2Limits::kMaxHeldDecodedBytes + _engineBytes;
        const std::uint64_t room = Twx2Limits::kMaxWorkingBytes - std::min(used, Twx2Limits::kMaxWorkingBytes);
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(room / kSlotBytes, 1, Twx2Limits::kMaxDecodeThreads));
    }

    void take(std::size_t count)
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _taken == 0 || _taken + count <= slotsLocked(); });
        _taken += count;
    }

    void give(std::size_t count)
    {
        const std::lock_guard lock(_mutex);
        _taken -= count;
        _changed.notify_all();
    }

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::size_t _taken = 0;
    std::uint64_t _engineBytes = 0;
};
