// The frame gate of a host on a byte line: which picture is a change, and when its frame may go.
#include "pc/line/frame_gate.h"

#include <gtest/gtest.h>

namespace {

using pc::RetraceStart;
using pc::line::FrameGate;
using pc::line::Picture;

Picture With(std::uint8_t character) {
    Picture p;
    p.cells[0].character = character;
    return p;
}

TEST(FrameGate, AChangeGoesAtTheNextRetraceAfterTheLastFrame) {
    FrameGate gate;
    const pc::Time in7 = RetraceStart(7) + pc::Millis(2);
    EXPECT_TRUE(gate.Look(With('a'), false));  // nothing built yet
    EXPECT_TRUE(gate.Due(in7));
    EXPECT_EQ(gate.Take(in7), With('a'));
    EXPECT_FALSE(gate.Look(With('a')));
    EXPECT_LT(gate.TimeToRetrace(in7), 0);  // nothing waits

    // A change made in the retrace of the last frame waits for the next one.
    EXPECT_TRUE(gate.Look(With('b')));
    EXPECT_FALSE(gate.Due(in7));
    EXPECT_EQ(gate.TimeToRetrace(in7), RetraceStart(8) - in7);
    EXPECT_TRUE(gate.Due(RetraceStart(8)));
    // Held back by the line past its retrace, it may go at once, and the latest picture goes.
    EXPECT_EQ(gate.TimeToRetrace(RetraceStart(9)), 0);
    EXPECT_TRUE(gate.Look(With('c')));
    EXPECT_EQ(gate.Take(RetraceStart(9)), With('c'));
    EXPECT_FALSE(gate.Due(RetraceStart(9) + pc::Millis(1)));
}

TEST(FrameGate, SomethingElseTheFrameCarriesAndAScreenNoLongerKnown) {
    FrameGate gate;
    gate.Look(With('a'));
    gate.Take(RetraceStart(3));
    EXPECT_TRUE(gate.Look(With('a'), true));  // the door's font, say

    gate.Take(RetraceStart(4));
    gate.Forget();
    EXPECT_TRUE(gate.Look(With('a')));
    EXPECT_FALSE(gate.Due(RetraceStart(4)));  // still one frame a retrace

    gate.Restart();  // after a hold the clock stood still: the retrace may be the same
    EXPECT_TRUE(gate.Look(With('a')));
    EXPECT_TRUE(gate.Due(RetraceStart(4)));
}

}  // namespace
