/*
 * Checks a backoff built with 1 s: it is due at once, and after each refusal it is due exactly
 * when the returned wait ends. The wait doubles from 2 s up to a 300 s bound, and reset() brings
 * back the 2 s start.
 */
#include "Model/UseCase/fetch_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace fetch_backoff_test {

using namespace std::chrono_literals;

TEST(FetchBackoff, TheWaitDoublesFromTwoPassesUpToItsBoundAndStartsOverOnReset)
{
    FetchBackoff backoff(1s);
    std::chrono::milliseconds now{5000};
    EXPECT_TRUE(backoff.due(now));
    std::vector<long> waits;
    for (int i = 0; i < 10; ++i) {
        const std::chrono::milliseconds wait = backoff.refused(now);
        EXPECT_FALSE(backoff.due(now + wait - 1ms));
        EXPECT_TRUE(backoff.due(now + wait));
        waits.push_back(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
        now += wait;
    }
    // 256 doubled is 512, above the bound, so the last two waits are capped at 300.
    EXPECT_EQ(waits, (std::vector<long>{2, 4, 8, 16, 32, 64, 128, 256, 300, 300}));

    backoff.refused(now);
    backoff.reset();
    EXPECT_TRUE(backoff.due(now));
    EXPECT_EQ(backoff.refused(now), 2s);
}

} // namespace fetch_backoff_test
