/*
 * Lets through at most one changed picture per retrace: Look notes the newest, Due says when it
 * may go, and Take marks it shown, so pictures in between are skipped.
 */
#include "pc/line/frame_gate.h"

#include <algorithm>

namespace pc::line {

bool FrameGate::Look(const Picture& picture, bool also_changed) {
    looked_at_ = picture;
    waiting_ = !valid_ || also_changed || !(looked_at_ == shown_);
    return waiting_;
}

bool FrameGate::Due(Time now) const {
    return waiting_ && RetraceIndexAt(now) > last_retrace_;
}

const Picture& FrameGate::Take(Time now) {
    shown_ = looked_at_;
    valid_ = true;
    waiting_ = false;
    last_retrace_ = RetraceIndexAt(now);
    return shown_;
}

// Leaves waiting_ alone: the next Look is what makes even an unchanged picture due.
void FrameGate::Restart() {
    valid_ = false;
    last_retrace_ = -1;
}

Time FrameGate::TimeToRetrace(Time now) const {
    if (!waiting_) return -1;
    return std::max<Time>(0, RetraceStart(last_retrace_ + 1) - now);
}

}  // namespace pc::line
