#include "presentation/decode_slots.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// The engine's share leaves the pictures fewer slots, down to one however large it grows.
TEST(DecodeSlotsTest, EnginesShareLeavesThePicturesTheRest)
{
    DecodeSlots decodeSlots;

    struct Case {
        std::uint64_t engineMiB;
        std::size_t expected;
    };
    // 296 MiB less the 128 MiB of kept pictures leave 168 MiB: two slots of 64 MiB.
    const Case cases[] = {
        {0, 2},    {40, 2}, {41, 1}, {Twx2Limits::kMaxEngineBytes / (1024 * 1024), 1},
        {4096, 1}, // past all room: one still goes on
    };
    for (const Case& c : cases) {
        decodeSlots.holdForEngine(c.engineMiB * 1024 * 1024);
        EXPECT_EQ(decodeSlots.slotCount(), c.expected) << c.engineMiB << " MiB";
    }
}

// A holder asking for more slots than there are goes on alone; once it goes, others take theirs.
TEST(DecodeSlotsTest, MoreThanThereAreGoesOnAlone)
{
    DecodeSlots decodeSlots;
    decodeSlots.holdForEngine(Twx2Limits::kMaxWorkingBytes);
    ASSERT_EQ(decodeSlots.slotCount(), 1u);
    {
        const DecodeSlots::Taken all(decodeSlots, Twx2Limits::kMaxDecodeThreads);
    }
    const DecodeSlots::Taken one(decodeSlots, 1);
    decodeSlots.holdForEngine(0);
    // One more is free once the engine's share is gone: taking it does not wait.
    std::async(std::launch::async, [&] { const DecodeSlots::Taken another(decodeSlots, 1); }).get();
}

} // namespace
