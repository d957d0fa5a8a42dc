#pragma once
// The frame a host that draws the VGA picture (the window, the page) shows, the one test of
// whether a new frame differs from it, and the one rule for when a wait must look again.
#include <cstdint>
#include <vector>

#include "pc/clock.h"
#include "pc/vga_raster.h"

namespace pc::picture {

// How long a wait sleeps at a time while nothing on the screen moves.
constexpr Time kStillSleep = Millis(1000);

class ShownPicture {
  public:
    // The retrace of `now` while no frame has shown in it, none after one has: at most one
    // frame a retrace, and a change made after a retrace that showed nothing shows at once
    // instead of costing the host a wake at the next retrace.
    bool NewRetrace(Time now, std::int64_t& retrace);
    // Takes `state`, drawn as frame `frame`, as the one shown from now on, and returns the cells
    // that look different from the frame shown before (the whole page when none was), empty
    // when it looks the same (the frame's retrace has then shown nothing yet).
    std::vector<CellRect> Show(const VideoState& state, std::int64_t frame);

    // When a wait next has something to show, as the machine's picture is `now_state`: nothing
    // changes the picture while the host waits, so only a change made before the wait that has
    // not shown yet needs the next retrace, and otherwise only the blink phases do, if anything
    // blinks.
    Time NextWake(const VideoState& now_state, Time now) const;

    bool valid() const { return valid_; }
    const VideoState& state() const { return state_; }
    std::int64_t frame() const { return frame_; }

  private:
    VideoState state_{};
    std::int64_t frame_ = 0;
    bool valid_ = false;
    std::int64_t last_retrace_ = -1;  // the last retrace a frame showed in
};

}  // namespace pc::picture
