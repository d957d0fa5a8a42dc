/*
 * Keeps a copy of the last frame shown, against which Show finds the changed cells and NextWake
 * decides how long a wait may sleep.
 */
#include "pc/picture/shown_picture.h"

#include "pc/picture/changed_cells.h"

namespace pc::picture {

bool ShownPicture::NewRetrace(Time now, std::int64_t& retrace) {
    const std::int64_t k = RetraceIndexAt(now);
    if (k <= last_retrace_) return false;
    retrace = k;
    return true;
}

std::vector<CellRect> ShownPicture::Show(const VideoState& state, std::int64_t frame) {
    std::vector<CellRect> changed =
        valid_ ? ChangedCells({state_, frame_}, {state, frame}) : std::vector{kWholePage};
    // Must follow the comparison: ShownFrame refers to state_ rather than copying it, so
    // ChangedCells would otherwise compare the new state with itself.
    state_ = state;
    frame_ = frame;
    valid_ = true;
    if (!changed.empty()) last_retrace_ = frame;
    return changed;
}

Time ShownPicture::NextWake(const VideoState& now_state, Time now) const {
    if (!valid_ || now_state != state_) return NextRetraceAfter(now);
    if (DependsOnBlinkPhase(state_)) return NextBlinkPhaseChange(now);
    return now + kStillSleep;
}

}  // namespace pc::picture
