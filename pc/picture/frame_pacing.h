#pragma once
// When a host that draws the picture (the window, the page) may spend time drawing a frame.
// Drawing happens inside the program's waits; a frame that takes longer than the wait has left
// would make the wait return late, and the program would lose the retraces it then waits for: on
// a slow display (software drawing, a remote X server, a busy browser) every fade would run
// slower. Frames are dropped instead, but the picture
// never stands still for long while it changes.
#include <algorithm>

#include "pc/clock.h"

namespace pc::picture {

// The longest the picture goes without a frame while it changes; a frame shown then may make
// one wait late.
constexpr Time kLongestWithoutFrame = Millis(100);

// Whether a frame expected to take `cost` fits into a wait that ends at `deadline`.
constexpr bool FrameFits(Time now, Time deadline, Time cost, Time last_shown) {
    return now + cost <= deadline || now - last_shown >= kLongestWithoutFrame;
}

// The cost expected of the next frame: the last one's at once when it took longer, falling off
// slowly when frames get quicker, so that one quick frame does not hide a slow display.
constexpr Time ExpectedFrameCost(Time expected, Time measured) {
    return std::max(measured, expected - expected / 8);
}

}  // namespace pc::picture
