/*
 * Checks two pieces of frame pacing as plain arithmetic on times, with no clock or machine:
 * whether a frame's cost fits the wait that is left, and how the expected cost follows the
 * measured ones.
 */
#include <gtest/gtest.h>

#include "pc/picture/frame_pacing.h"

namespace {

using pc::Millis;
using pc::picture::ExpectedFrameCost;
using pc::picture::FrameFits;

// A frame is drawn in a wait only when it can be done before the wait ends, unless the picture
// has gone without one for too long.
TEST(FramePacing, AFrameIsDrawnWhenItFitsTheWait) {
    struct Case {
        const char* name;
        double now, deadline, cost, last_shown;  // ms
        bool fits;
    };
    const Case cases[] = {
        {"quick frame, a whole frame's wait", 1000, 1014.3, 2, 990, true},
        {"exactly fits", 1000, 1010, 10, 990, true},
        {"too slow for what is left", 1000, 1010, 10.5, 990, false},
        {"slower than any frame's wait", 1000, 1014.3, 16, 950, false},
        {"but the picture stood still 100 ms", 1000, 1014.3, 16, 900, true},
        {"the wait is already over", 1000, 1000, 0.1, 999, false},
        {"nothing shown yet", 5, 10, 0, 0, true},
    };
    // Times count nanoseconds, so fractions of a millisecond survive: 10.5 becomes 10,500,000,
    // which tells it from the 10 that just fits.
    const auto ms = [](double v) { return static_cast<pc::Time>(v * 1e6); };
    for (const Case& c : cases)
        EXPECT_EQ(FrameFits(ms(c.now), ms(c.deadline), ms(c.cost), ms(c.last_shown)), c.fits)
            << c.name;
}

TEST(FramePacing, TheExpectedCostRisesAtOnceAndFallsSlowly) {
    EXPECT_EQ(ExpectedFrameCost(Millis(2), Millis(16)), Millis(16));
    EXPECT_EQ(ExpectedFrameCost(Millis(16), Millis(1)), Millis(14));
    pc::Time cost = Millis(16);
    // Ten falls of an eighth each, like 16 to 14 above, leave 16 * (7/8)^10, about 4.2 ms.
    for (int i = 0; i < 10; ++i) cost = ExpectedFrameCost(cost, Millis(1));
    EXPECT_GT(cost, Millis(3));
    EXPECT_LT(cost, Millis(5));
    // The fall stops at the measured cost: forty more eighths alone would go far below 1 ms.
    for (int i = 0; i < 40; ++i) cost = ExpectedFrameCost(cost, Millis(1));
    EXPECT_EQ(cost, Millis(1));
}

}  // namespace
