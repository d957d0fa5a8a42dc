/*
 * Runs a program's waits against a byte line. WaitUntil and WaitForKey loop over Service, then
 * wait on the line until there is something to do. Each Service pass gathers signals and input as
 * events in decoded_, delivers them to the machine, lets the derived host act and writes output.
 */
#include "pc/line/line_host.h"

#include <string>

#include "pc/line/line_wait.h"
#include "pc/line/signals.h"

namespace pc::line {

LineHost::LineHost(Machine& machine, const LineHostSetup& setup)
    : machine_(machine),
      signals_(setup.signals),
      most_left_out_(setup.most_left_out),
      hold_sound_(setup.hold_sound),
      decoder_(setup.cp437_bytes, setup.position_reports),
      input_({setup.in_fd, setup.socket, setup.key_events}, setup.escape_timeout),
      output_({setup.out_fd, setup.socket}),
      start_(SteadyNanos()) {
    machine_.host = this;
}

LineHost::~LineHost() {
    if (machine_.host == this) machine_.host = nullptr;
}

Time LineHost::Now() {
    // With a hold from real time 100 to 130, Now() stays at 100 throughout, and at real time 135
    // it gives 135 - 30 = 105.
    return (held() ? hold_start_ : RealNow()) - held_ + left_out_;
}

void LineHost::Hold(bool held) {
    // A second Hold(true) would move hold_start_, and the frozen clock would jump with it.
    if (held == this->held()) return;
    if (held) {
        hold_start_ = RealNow();
    } else {
        held_ += RealNow() - hold_start_;
        hold_start_ = -1;
    }
    if (hold_sound_) hold_sound_(held);
}

bool LineHost::TakeSuspendAsk() {
    const bool asked = suspend_asked_;
    suspend_asked_ = false;
    return asked;
}

std::vector<InputDecoder::Position> LineHost::Decode(std::string_view data) {
    const std::size_t before = decoded_.size();
    decoder_.Feed(data, decoded_);
    keys_typed_ += decoded_.size() - before;
    return decoder_.TakePositionReports();
}

void LineHost::WaitOnLine(Time timeout) const {
    line::WaitOnLine(input_, output_, signals_, timeout);
}

void LineHost::PollInput() {
    ReadInput();
    if (DeliverKeys(decoded_, queue_, machine_, held())) suspend_asked_ = true;
}

void LineHost::WaitUntil(Time t) {
    for (;;) {
        Service();
        // A break while held cuts the wait short: the time would never come, and the break
        // ends the run at the program's next read or write.
        if (held() && machine_.break_pending) return;
        const Time now = Now();
        if (now >= t) return;
        if (LineGone() && most_left_out_ >= 0) {
            // Adding the rest of the wait to left_out_ brings Now() to t at once. With a limit of
            // 1000 and 900 used, a wait of 200 ends the run instead.
            if (left_out_ + (t - now) > most_left_out_) throw RunEnd{kBreakExitCode};
            left_out_ += t - now;
            return;
        }
        const Time duty = TimeToNextDuty(now);
        // While held, t - now never shrinks, so only the duty bounds the wait.
        WaitOnLine(held() ? duty : SoonerWait(duty, t - now));
    }
}

void LineHost::WaitForKey() {
    for (;;) {
        Service();
        if ((!held() && !machine_.keyboard.Empty()) || machine_.break_pending) return;
        WaitOnLine(TimeToNextDuty(Now()));
    }
}

void LineHost::Service() {
    if (signals_) {
        if (const int sig = EndingSignal()) throw RunEnd{128 + sig};
        if (TakeInterrupt()) decoded_.push_back({true, 0});
    }
    PollInput();
    // Keys sent before the line went away are still read; then the run is over.
    EndIfLineGone(input_, output_, queue_, machine_);
    // Runs before Write so that output added here can go out in the same pass.
    Attend();
    output_.Write();
}

void LineHost::ReadInput() {
    std::string bytes;
    input_.Read([&bytes](std::string_view piece) { bytes += piece; });
    Received(bytes);
    // Decode adds its own keys to keys_typed_, so this count starts after Received.
    const std::size_t before = decoded_.size();
    input_.TakeKeys(decoded_);
    input_.TimeOutEscape(decoder_, decoded_);
    keys_typed_ += decoded_.size() - before;
}

}  // namespace pc::line
