#include "presentation/decode_slots.h"

#include <gtest/gtest.h>

#include <future>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// The engine's share leaves the pictures less room, the kept pictures first and the decodes down
// to one largest decode however large it grows: engine, kept pictures and decodes stay within
// 260 MiB while the engine keeps within its budget.
TEST(DecodeSlotsTest, EnginesShareLeavesThePicturesTheRest)
{
    DecodeSlots decodeSlots;
    struct Case {
        std::uint64_t engineMiB;
        std::uint64_t heldMiB;
        std::uint64_t roomMiB;
    };
    const Case cases[] = {
        {0, 128, 132}, {50, 128, 82}, {100, 96, 64}, {Twx2Limits::kMaxEngineBytes / kMiB, 0, 64},
        {4096, 0, 64}, // past all room: one largest decode still goes on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.engineMiB) + " MiB");
        decodeSlots.holdForEngine(c.engineMiB * kMiB);
        EXPECT_EQ(decodeSlots.heldBytes(), c.heldMiB * kMiB);
        EXPECT_EQ(decodeSlots.roomBytes(), c.roomMiB * kMiB);
        if (c.engineMiB * kMiB <= Twx2Limits::kMaxEngineBytes) {
            EXPECT_LE((c.engineMiB + c.heldMiB + c.roomMiB) * kMiB, Twx2Limits::kMaxWorkingBytes);
        }
    }
}

// Pictures of a screen decode several at once; a holder asking for more than the room goes on
// alone, and once it goes, others take theirs.
TEST(DecodeSlotsTest, DecodesShareTheRoomAndMoreThanItGoesOnAlone)
{
    DecodeSlots decodeSlots;
    decodeSlots.holdForEngine(Twx2Limits::kMaxWorkingBytes);
    ASSERT_EQ(decodeSlots.roomBytes(), DecodeSlots::kSlotBytes);
    {
        const DecodeSlots::Taken all(decodeSlots, 4 * DecodeSlots::kSlotBytes);
    }
    const DecodeSlots::Taken one(decodeSlots, 8 * kMiB);
    std::async(std::launch::async, [&] {
        // Eight screens of 1920 x 1080 fit in the room of one largest decode.
        std::vector<std::unique_ptr<DecodeSlots::Taken>> screens;
        for (int i = 0; i < 7; ++i)
            screens.push_back(std::make_unique<DecodeSlots::Taken>(decodeSlots, 8 * kMiB));
    }).get();
    decodeSlots.holdForEngine(0);
    // Once the engine's share is gone, two more decodes of nearly the largest fit beside it.
    std::async(std::launch::async, [&] {
        const DecodeSlots::Taken first(decodeSlots, DecodeSlots::kSlotBytes);
        const DecodeSlots::Taken second(decodeSlots, DecodeSlots::kSlotBytes - 8 * kMiB);
    }).get();
}

} // namespace
