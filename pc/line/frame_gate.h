#pragma once
// The frame a host on a byte line (a terminal, a door's caller) last built, the one test of
// whether the machine's picture differs from it, and the one rule for when the next frame may
// go: at most one a retrace, and only once the line has taken the last one, so a slow line skips
// the pictures in between and gets the latest.
#include <cstddef>
#include <cstdint>

#include "pc/clock.h"
#include "pc/line/text_picture.h"

namespace pc::line {

class FrameGate {
  public:
    // Looks at `picture`, the machine's as this line shows it: true while it differs from the
    // last frame built (always while none was), or `also_changed` says that something else a
    // frame carries does.
    bool Look(const Picture& picture, bool also_changed = false);
    // The picture looked at last differs from the last frame, and no frame has gone in the
    // retrace of `now`. Whether the line can take the frame is the host's to ask then.
    bool Due(Time now) const;
    // The picture looked at last becomes the last frame, built in the retrace of `now`.
    const Picture& Take(Time now);
    // The frame taken last had something to send.
    void Sent() { ++frames_sent_; }

    // The line's screen may no longer show the last frame: the next look differs.
    void Forget() { valid_ = false; }
    // As Forget(), and the next frame may go in any retrace: the machine's clock was held while
    // the screen was someone else's.
    void Restart();

    // How long until a frame that waits may go by the retraces, 0 when it may go now (the line
    // holds it back), < 0 when none waits.
    Time TimeToRetrace(Time now) const;

    bool waiting() const { return waiting_; }
    std::size_t frames_sent() const { return frames_sent_; }

  private:
    Picture looked_at_{};  // the machine's picture at the last look
    Picture shown_{};      // the picture of the last frame built
    bool valid_ = false;   // shown_ is on the line's screen
    bool waiting_ = false;
    std::int64_t last_retrace_ = -1;  // the retrace the last frame went in
    std::size_t frames_sent_ = 0;
};

}  // namespace pc::line
