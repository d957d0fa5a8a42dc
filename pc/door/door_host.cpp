#include "pc/door/door_host.h"

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "assets/assets.h"
#include "pc/terminal/line_wait.h"
#include "pc/terminal/signals.h"

namespace pc::door {
namespace {

// How long the end of the run waits for a slow line to take the last bytes.
constexpr Time kFinishTimeout = Millis(1000);

}  // namespace

DoorHost::DoorHost(Machine& machine, const DoorOptions& options)
    : machine_(machine), options_(options), start_(SteadyNanos()) {
    struct stat st {};
    if (fstat(options_.line.out_fd, &st) == 0) {
        socket_ = S_ISSOCK(st.st_mode);
        pipe_ = S_ISFIFO(st.st_mode);
    }
    if (options_.line.telnet) out_ += Telnet::Greeting();
    Send(BbsWriter::EnterSequence());
    // The answer comes among the keys, whenever it comes.
    Send(kDeviceAttributesRequest);
    machine_.host = this;
}

DoorHost::~DoorHost() {
    if (machine_.host == this) machine_.host = nullptr;
}

Time DoorHost::Now() {
    return SteadyNanos() - start_;
}

void DoorHost::Beep() {
    if (output_open_) Send("\a");
}

void DoorHost::Send(std::string_view bytes) {
    if (options_.line.telnet)
        Telnet::AppendData(bytes, out_);
    else
        out_ += bytes;
}

void DoorHost::PollInput() {
    ReadInput();
    queue_.Deliver(decoded_, machine_);
}

void DoorHost::WaitUntil(Time t) {
    for (;;) {
        Service();
        const Time now = Now();
        if (now >= t) return;
        const Time duty = TimeToNextDuty(now);
        Poll(duty < 0 ? t - now : std::min(duty, t - now));
    }
}

void DoorHost::WaitForKey() {
    for (;;) {
        Service();
        if (!machine_.keyboard.Empty() || machine_.break_pending) return;
        Poll(TimeToNextDuty(Now()));
    }
}

void DoorHost::Service() {
    if (options_.signals) {
        if (const int sig = terminal::EndingSignal()) throw RunEnd{128 + sig};
        if (terminal::TakeInterrupt()) decoded_.push_back({true, 0});
        // A door is no job of a shell's, and its caller cannot resize: nothing to do for these.
        terminal::TakeStop();
        terminal::TakeContinue();
        terminal::TakeResize();
    }
    PollInput();
    // Keys sent before the hang-up are still read; then the run is over.
    if ((!input_open_ || !output_open_) && queue_.Empty() && machine_.keyboard.Empty() &&
        !machine_.break_pending)
        throw RunEnd{kHangUpExitCode};
    PresentIfDue(Now());
    WriteOutput();
}

void DoorHost::ReadInput() {
    while (input_open_) {
        pollfd p{options_.line.in_fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0)
            break;
        char buffer[4096];
        const ssize_t n = read(options_.line.in_fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
        if (n <= 0) {
            input_open_ = false;  // the caller hung up: end of input, a closed socket, EIO
            break;
        }
        std::string data, replies;
        telnet_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), data, replies);
        out_ += replies;
        decoder_.Feed(data, decoded_);
        cterm_.Feed(data);
        if (cterm_.found() && !writer_.cterm()) {
            writer_.UseCterm();
            shown_valid_ = false;
        }
        last_input_at_ = Now();
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
    if (decoder_.Pending() && (!input_open_ || Now() - last_input_at_ >= options_.escape_timeout))
        decoder_.TimedOut(decoded_);
}

std::size_t DoorHost::Unsent() const {
    // A socket's or a terminal's output queue; a pipe says how much waits in it to be read.
    int n = 0;
    const unsigned long request = socket_ ? SIOCOUTQ : pipe_ ? FIONREAD : TIOCOUTQ;
    if (ioctl(options_.line.out_fd, request, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

// A frame goes out at most once a retrace, and only when the caller has received every byte of
// the last one: what is queued on a slow line is never more than a frame.
void DoorHost::PresentIfDue(Time now) {
    picture_ = terminal::PictureOf(machine_);
    if (writer_.cterm()) {
        const auto adapter = assets::AdapterFont();
        custom_font_ = !std::equal(machine_.font.begin(), machine_.font.end(), adapter.begin());
    }
    frame_waiting_ = !shown_valid_ || !(picture_ == shown_) || custom_font_ != shown_custom_font_ ||
                     (custom_font_ && machine_.font != shown_font_);
    const std::int64_t retrace = RetraceIndexAt(now);
    if (!frame_waiting_ || !output_open_ || out_done_ < out_.size() ||
        retrace <= last_frame_retrace_ || Unsent() > 0)
        return;
    shown_ = picture_;
    shown_valid_ = true;
    shown_custom_font_ = custom_font_;
    if (custom_font_) shown_font_ = machine_.font;
    BuildFrame(shown_);
    if (!frame_.empty()) ++frames_sent_;
    Send(frame_);
    frame_waiting_ = false;
    last_frame_retrace_ = retrace;
}

void DoorHost::BuildFrame(const terminal::Picture& picture) {
    frame_.clear();
    if (!writer_.cterm()) {
        writer_.Frame(picture, frame_);
        return;
    }
    CtermExtras extras;
    for (std::uint8_t c = 0; c < 16; ++c)
        extras.colours[c] = terminal::Widen(machine_.TextColour(c));
    extras.page = &machine_.page;
    extras.blink = machine_.blink;
    if (custom_font_) extras.font = &machine_.font;
    writer_.Frame(picture, frame_, &extras);
}

void DoorHost::WriteOutput() {
    while (output_open_ && out_done_ < out_.size()) {
        const char* data = out_.data() + out_done_;
        const std::size_t size = out_.size() - out_done_;
        const ssize_t n = socket_
                              ? send(options_.line.out_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                              : write(options_.line.out_fd, data, size);
        if (n > 0) {
            out_done_ += static_cast<std::size_t>(n);
            bytes_written_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        output_open_ = false;  // EPIPE, ECONNRESET, EIO: the caller is gone
    }
    out_.clear();
    out_done_ = 0;
}

Time DoorHost::TimeToNextDuty(Time now) const {
    Time duty = -1;
    auto sooner = [&](Time at) {
        const Time in = std::max<Time>(0, at - now);
        duty = duty < 0 ? in : std::min(duty, in);
    };
    if (decoder_.Pending() && input_open_) sooner(last_input_at_ + options_.escape_timeout);
    // A changed picture waits for the next retrace, and then for the line to have carried the
    // last frame, which nothing reports: it is looked at again each retrace.
    const bool writing = out_done_ < out_.size();
    if (output_open_ && !writing && frame_waiting_) sooner(NextRetraceAfter(now));
    return duty;
}

void DoorHost::Poll(Time timeout) {
    terminal::WaitOnLine(input_open_ ? options_.line.in_fd : -1,
                         output_open_ && out_done_ < out_.size() ? options_.line.out_fd : -1,
                         options_.signals, timeout);
}

void DoorHost::Drain(Time timeout) {
    const Time give_up = Now() + timeout;
    WriteOutput();
    while (output_open_ && out_done_ < out_.size() && Now() < give_up) {
        pollfd p{options_.line.out_fd, POLLOUT, 0};
        poll(&p, 1, 50);
        WriteOutput();
    }
}

void DoorHost::Finish(std::string_view after) {
    if (!output_open_) return;
    // The page as it is at the end goes out behind whatever frame is still under way.
    Drain(kFinishTimeout);
    BuildFrame(terminal::PictureOf(machine_));
    Send(frame_);
    Send(writer_.Leave());
    Send(after);
    Drain(kFinishTimeout);
}

}  // namespace pc::door
