#include "pc/headless/headless_host.h"

#include <algorithm>

#include "assets/assets.h"

namespace pc::headless {

bool HasOwnFont(const VideoState& state) {
    const auto adapter = assets::AdapterFont();
    return !std::equal(state.font.begin(), state.font.end(), adapter.begin());
}

HeadlessHost::HeadlessHost(Machine& machine) : machine_(machine) {
    machine_.host = this;
}

void HeadlessHost::Press(std::uint16_t word) {
    inputs_.push_back({std::nullopt, false, false, word});
}

void HeadlessHost::Type(std::string_view text) {
    for (unsigned char c : text) Press(KeyWord(c, 0));
}

void HeadlessHost::Paste(std::string_view text) {
    // Each key but the last is tied to its successor, so PollInput stops after the paste and not
    // inside it.
    for (std::size_t i = 0; i < text.size(); ++i)
        inputs_.push_back({std::nullopt, false, i + 1 < text.size(),
                           KeyWord(static_cast<std::uint8_t>(text[i]), 0)});
}

void HeadlessHost::PressAt(Time at, std::uint16_t word) {
    inputs_.push_back({at, false, false, word});
}
void HeadlessHost::Break() {
    inputs_.push_back({std::nullopt, true, false, 0});
}
void HeadlessHost::BreakAt(Time at) {
    inputs_.push_back({at, true, false, 0});
}

void HeadlessHost::Deliver(const Input& input) {
    if (input.is_break)
        queue_.Break(machine_);
    else
        queue_.Push(input.word);
}

void HeadlessHost::DeliverDue() {
    while (!inputs_.empty() && inputs_.front().at && *inputs_.front().at <= now_) {
        Deliver(inputs_.front());
        inputs_.pop_front();
    }
    queue_.MoveInto(machine_);
}

void HeadlessHost::RecordFrameIfNew(Time at) {
    VideoState state = VideoStateOf(machine_);
    if (frames_.empty() || !(static_cast<const VideoState&>(frames_.back()) == state))
        frames_.push_back({std::move(state), at});
}

void HeadlessHost::RecordFinalFrame() {
    RecordFrameIfNew(now_);
}

// Time moves from now_ to t. The frame that began at the last retrace at or before now_ shows
// the machine as it is now, since the program changes it only between waits.
void HeadlessHost::AdvanceTo(Time t) {
    // Each step ends at the nearest of t, the next retrace, the next tick and the front input's
    // time, so none is jumped over. A wait ending exactly on a retrace leaves that frame to the
    // next call, which lets the program draw first.
    while (now_ < t) {
        const std::int64_t k = RetraceIndexAt(now_);
        if (k > last_frame_retrace_) {
            RecordFrameIfNew(RetraceStart(k));
            last_frame_retrace_ = k;
        }
        Time next = std::min(t, RetraceStart(k + 1));
        const Time tick = TimerTickStart(ticks_ + 1);
        next = std::min(next, tick);
        if (!inputs_.empty() && inputs_.front().at && *inputs_.front().at > now_)
            next = std::min(next, *inputs_.front().at);
        now_ = next;
        // The callback runs before DeliverDue, so an input it schedules for this moment can still
        // arrive in this step.
        if (now_ == tick) {
            ++ticks_;
            if (on_timer_tick) on_timer_tick(ticks_);
        }
        DeliverDue();
    }
}

void HeadlessHost::WaitUntil(Time t) {
    CheckIdle();
    AdvanceTo(t);
}

void HeadlessHost::CheckIdle() {
    if (!script_done()) {
        exhausted_since_.reset();
        return;
    }
    if (!exhausted_since_) exhausted_since_ = now_;
    if (now_ - *exhausted_since_ > idle_limit) throw ScriptExhausted{now_};
}

// The next scripted input comes once the program has taken every key before it, those waiting in
// the queue too.
void HeadlessHost::PollInput() {
    DeliverDue();
    if (!machine_.keyboard.Empty() || machine_.break_pending) return;
    while (!inputs_.empty() && !inputs_.front().at) {
        const Input input = inputs_.front();
        inputs_.pop_front();
        Deliver(input);
        if (!input.with_next) break;
    }
    queue_.MoveInto(machine_);
}

void HeadlessHost::WaitForKey() {
    PollInput();
    while (machine_.keyboard.Empty() && !machine_.break_pending) {
        // No key can come any more, so this throws at once, without the idle limit.
        if (inputs_.empty()) throw ScriptExhausted{now_};
        // The next input is a timed one: let time run up to it.
        AdvanceTo(*inputs_.front().at);
        PollInput();
    }
}

}  // namespace pc::headless
