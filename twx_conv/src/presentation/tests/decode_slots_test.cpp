#include "presentation/decode_slots.h"

#include "twx2/twx2_budget.h"

#include <gtest/gtest.h>

#include <future>

namespace {

// The engine's share leaves the pictures fewer slots, down to one however large it grows.
TEST(DecodeSlotsTest, EnginesShareLeavesThePicturesTheRest)
{
    DecodeSlots decodeSlots;
    EXPECT_EQ(decodeSlots.slotCount(), Twx2Limits::kMaxDecodeThreads);

    struct Case {
        std::size_t elements;
        std::size_t points;
        std::size_t expected;
    };
    // 672 MiB less the 128 MiB of kept pictures leave 544 MiB: 8 slots of 64 MiB, at most 4.
    const Case cases[] = {
        {0, 0, 4},
        {20'000, 0, 4},          // 195 MiB: 5 slots fit
        {30'000, 0, 3},          // 293 MiB: 3 slots fit
        {40'000, 0, 2},          // 391 MiB: 2 slots fit
        {41'000, 500'000, 1},    // the bounds: 477 MiB, room for one
        {100'000, 5'000'000, 1}, // past all room: one still goes on
    };
    for (const Case& c : cases) {
        Twx2Budget budget;
        budget.elements = c.elements;
        budget.points = c.points;
        decodeSlots.holdForEngine(budget.engineBytes());
        EXPECT_EQ(decodeSlots.slotCount(), c.expected) << c.elements << " elements, " << c.points << " points";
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
    // Three more are free once the engine's share is gone: taking them does not wait.
    std::async(std::launch::async, [&] { const DecodeSlots::Taken three(decodeSlots, 3); }).get();
}

} // namespace
