#include "shot_host.h"

#include <algorithm>

namespace vgashot {

// As the host's own record: frame k shows the machine as the first wait in it finds it, so a
// change made later in the frame shows from the next one.
void ShotHost::Look() {
    const std::int64_t k = pc::RetraceIndexAt(Now());
    if (!shown_.empty() && shown_.back().retrace >= k) return;
    pc::VideoState state = pc::VideoStateOf(machine_);
    if (!shown_.empty() && shown_.back().state == state) return;
    shown_.push_back({k, std::move(state)});
}

void ShotHost::WaitUntil(pc::Time t) {
    Look();
    // One retrace at a time, so that each frame of a long wait is looked at.
    while (Now() < t) {
        const int before = Delivered();
        const pc::VideoState state = pc::VideoStateOf(machine_);
        HeadlessHost::WaitUntil(std::min(t, pc::NextRetraceAfter(Now())));
        NoteKeys(before, state);
        Look();
    }
}

void ShotHost::PollInput() {
    Look();
    const int before = Delivered();
    const pc::VideoState state = pc::VideoStateOf(machine_);
    HeadlessHost::PollInput();
    NoteKeys(before, state);
}

// The keys it takes come through PollInput.
void ShotHost::WaitForKey() {
    Look();
    HeadlessHost::WaitForKey();
}

void ShotHost::RecordEnd() {
    const pc::Time next = pc::NextRetraceAfter(Now());
    pc::VideoState state = pc::VideoStateOf(machine_);
    if (shown_.empty() || !(shown_.back().state == state))
        shown_.push_back({pc::RetraceIndexAt(next), std::move(state)});
}

// Keys in the buffer plus a pending break: the host calls only ever add to them.
int ShotHost::Delivered() const {
    return machine_.keyboard.Count() + (machine_.break_pending ? 1 : 0);
}

void ShotHost::NoteKeys(int before, const pc::VideoState& state) {
    for (int n = Delivered() - before; n > 0; --n)
        key_moments_.push_back({Now(), pc::RetraceIndexAt(Now()), state});
}

const pc::VideoState* ShotHost::StateAt(std::int64_t retrace) const {
    auto it = std::upper_bound(shown_.begin(), shown_.end(), retrace,
                               [](std::int64_t k, const Shown& s) { return k < s.retrace; });
    if (it == shown_.begin()) return nullptr;
    return &std::prev(it)->state;
}

}  // namespace vgashot
