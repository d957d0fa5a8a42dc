// The frame a picture host shows: what a new frame changes, and when a wait must look again.
#include "pc/picture/shown_picture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using pc::Time;
using pc::VideoState;
using pc::picture::ShownPicture;

// A page that nothing on blinks: the cursor hidden, no attribute with bit 7.
VideoState Still() {
    VideoState s = pc::VideoStateOf(pc::Machine{});
    s.cursor_shape = 0x2000;
    return s;
}

TEST(ShownPicture, TheNextWake) {
    const Time now = pc::RetraceStart(100) + pc::Millis(3);
    struct Case {
        const char* what;
        bool shown;                             // a frame was shown, of Still()
        std::function<void(VideoState&)> then;  // what the machine's picture became since
        Time want;
    };
    const Case cases[] = {
        {"nothing shown yet", false, [](VideoState&) {}, pc::NextRetraceAfter(now)},
        {"a change not shown yet", true, [](VideoState& s) { s.page[0] = 'A'; },
         pc::NextRetraceAfter(now)},
        {"nothing moves", true, [](VideoState&) {}, now + pc::picture::kStillSleep},
    };
    for (const Case& c : cases) {
        ShownPicture shown;
        if (c.shown) shown.Show(Still(), 100);
        VideoState machine = Still();
        c.then(machine);
        EXPECT_EQ(shown.NextWake(machine, now), c.want) << c.what;
    }
    // Something that blinks: the cursor, or a blinking cell.
    for (const auto& blinks : std::initializer_list<std::function<void(VideoState&)>>{
             [](VideoState& s) { s.cursor_shape = pc::kDefaultCursorShape; },
             [](VideoState& s) { s.page[1] = 0x87; }}) {
        VideoState s = Still();
        blinks(s);
        ShownPicture shown;
        shown.Show(s, 100);
        EXPECT_EQ(shown.NextWake(s, now), pc::NextBlinkPhaseChange(now));
    }
}

TEST(ShownPicture, AFrameChangesTheWholePageFirstThenWhatLooksDifferent) {
    ShownPicture shown;
    EXPECT_EQ(shown.Show(Still(), 1), std::vector<pc::CellRect>{pc::kWholePage});
    EXPECT_TRUE(shown.Show(Still(), 2).empty());
    VideoState changed = Still();
    changed.page[pc::CellOffset(3, 2)] = 'A';
    EXPECT_EQ(shown.Show(changed, 3), (std::vector<pc::CellRect>{{2, 1, 1, 1}}));
    EXPECT_EQ(shown.state(), changed);
    EXPECT_EQ(shown.frame(), 3);
}

// At most one frame shows a retrace; a retrace that showed nothing can still show a change made
// after it.
TEST(ShownPicture, AtMostOneFrameShowsARetrace) {
    ShownPicture shown;
    VideoState changed = Still();
    changed.page[0] = 'x';
    std::int64_t retrace = -1;
    EXPECT_TRUE(shown.NewRetrace(pc::RetraceStart(7), retrace));
    EXPECT_EQ(retrace, 7);
    EXPECT_FALSE(shown.Show(Still(), retrace).empty());  // the first frame shows
    EXPECT_FALSE(shown.NewRetrace(pc::RetraceStart(7) + pc::Millis(5), retrace));
    EXPECT_TRUE(shown.NewRetrace(pc::RetraceStart(8), retrace));
    EXPECT_TRUE(shown.Show(Still(), retrace).empty());  // nothing new at retrace 8
    EXPECT_TRUE(shown.NewRetrace(pc::RetraceStart(8) + pc::Millis(5), retrace));
    EXPECT_EQ(retrace, 8);
    EXPECT_FALSE(shown.Show(changed, retrace).empty());
    EXPECT_FALSE(shown.NewRetrace(pc::RetraceStart(8) + pc::Millis(10), retrace));
}

}  // namespace
