#pragma once

#include "twx2/twx2_limits.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

// The memory one converter's pictures and script engine share (Twx2Limits::kMaxWorkingBytes).
// The engine holds what writing the files accepted so far holds (Twx2Budget::heldAtWritingBytes), the
// background cut-outs keep decoded pictures up to kMaxHeldDecodedBytes, less as the engine's
// share grows, and what is left is the room for decodes: the picture checks take what a check of the picture takes
// (PictureReader::checkBytes) while they check it, and the cut-outs what decoding each picture takes
// (PictureReader::decodeBytes), kept while they cut them. Pictures of a screen decode several at once where one of the
// largest (kMaxPictureAllocationMiB) would take it all. However large the engine's share, the room holds one largest
// decode, so that no file waits for ever; the budget keeps the engine's share within what leaves room for it
// (Twx2Limits::kMaxHeldAtWritingBytes). A step that takes more than the room (a picture of a million rows holds a
// pointer for each beside its pixels) goes on alone.
class DecodeSlots {
public:
    static constexpr std::uint64_t kSlotBytes = Twx2Limits::kMaxPictureAllocationMiB * 1024ULL * 1024;

    // Takes `bytes` of the room, waiting until they are free or no other holder has any (so
    // more than the room goes on alone), and gives them back when it goes.
    class Taken {
    public:
        Taken(DecodeSlots& from, std::uint64_t bytes) : _slots(from), _bytes(bytes) { _slots.take(_bytes); }
        ~Taken() { _slots.give(_bytes); }
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;

    private:
        DecodeSlots& _slots;
        std::uint64_t _bytes;
    };

    // The engine's share now; it never waits, and leaves the pictures the room that still fits.
    void holdForEngine(std::uint64_t bytes)
    {
        const std::lock_guard lock(_mutex);
        _engineBytes = bytes;
        _changed.notify_all();
    }

    // What the cut-outs may keep of decoded pictures now: beside the engine's share, one largest
    // decode still fits.
    std::uint64_t heldBytes() const
    {
        const std::lock_guard lock(_mutex);
        return heldLocked();
    }

    // The room there is now for decodes, taken or not.
    std::uint64_t roomBytes() const
    {
        const std::lock_guard lock(_mutex);
        return roomLocked();
    }

private:
    std::uint64_t heldLocked() const
    {
        const std::uint64_t beside = _engineBytes + kSlotBytes;
        return std::min(Twx2Limits::kMaxHeldDecodedBytes,
                        Twx2Limits::kMaxWorkingBytes - std::min(beside, Twx2Limits::kMaxWorkingBytes));
    }

    std::uint64_t roomLocked() const
    {
        const std::uint64_t used = heldLocked() + _engineBytes;
        return std::max(kSlotBytes, Twx2Limits::kMaxWorkingBytes - std::min(used, Twx2Limits::kMaxWorkingBytes));
    }

    void take(std::uint64_t bytes)
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _taken == 0 || _taken + bytes <= roomLocked(); });
        _taken += bytes;
    }

    void give(std::uint64_t bytes)
    {
        const std::lock_guard lock(_mutex);
        _taken -= bytes;
        _changed.notify_all();
    }

    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::uint64_t _taken = 0;
    std::uint64_t _engineBytes = 0;
};
