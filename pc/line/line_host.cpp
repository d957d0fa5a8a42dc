#include "pc/line/line_host.h"

#include "pc/line/line_wait.h"
#include "pc/line/signals.h"

namespace pc::line {

LineHost::LineHost(Machine& machine, const LineHostSetup& setup)
    : machine_(machine),
      signals_(setup.signals),
      decoder_(setup.cp437_bytes),
      input_(setup.in_fd, setup.escape_timeout),
      output_(setup.out_fd, setup.socket),
      gone_exit_code_(setup.gone_exit_code) {
    machine_.host = this;
}

LineHost::~LineHost() {
    if (machine_.host == this) machine_.host = nullptr;
}

void LineHost::PollInput() {
    ReadInput();
    if (DeliverKeys(decoded_, queue_, machine_, DropsKeys())) SuspendAsked();
}

void LineHost::WaitUntil(Time t) {
    for (;;) {
        Service();
        // A break while held cuts the wait short: the time would never come, and the break
        // ends the run at the program's next read or write.
        if (Held() && machine_.break_pending) return;
        const Time now = Now();
        if (now >= t) return;
        const Time duty = TimeToNextDuty(now);
        WaitOnLine(input_, output_, signals_, Held() ? duty : SoonerWait(duty, t - now));
    }
}

void LineHost::WaitForKey() {
    for (;;) {
        Service();
        if ((!Held() && !machine_.keyboard.Empty()) || machine_.break_pending) return;
        WaitOnLine(input_, output_, signals_, TimeToNextDuty(Now()));
    }
}

void LineHost::Service() {
    if (signals_) {
        if (const int sig = EndingSignal()) throw RunEnd{128 + sig};
        if (TakeInterrupt()) decoded_.push_back({true, 0});
        if (TakeStop()) Stopped();
        if (TakeContinue()) Continued();
        if (TakeResize()) Resized();
    }
    PollInput();
    KeysDelivered();
    // Keys sent before the line went away are still read; then the run is over.
    EndIfLineGone(input_, output_, queue_, machine_, gone_exit_code_);
    PresentIfDue(Now());
    output_.Write();
}

void LineHost::ReadInput() {
    input_.Read([this](std::string_view bytes) { Received(bytes); });
    input_.TimeOutEscape(decoder_, decoded_);
}

}  // namespace pc::line
