#include "pc/door/door_host.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>

#include "assets/assets.h"
#include "pc/line/line_wait.h"

namespace pc::door {
namespace {

unsigned FileType(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_mode & S_IFMT : 0;
}

}  // namespace

DoorHost::DoorHost(Machine& machine, const DoorOptions& options)
    : LineHost(machine, {.in_fd = options.line.in_fd,
                         .out_fd = options.line.out_fd,
                         .socket = S_ISSOCK(FileType(options.line.out_fd)),
                         .cp437_bytes = true,
                         .escape_timeout = options.escape_timeout,
                         .signals = options.signals,
                         .gone_exit_code = kHangUpExitCode}),
      options_(options),
      start_(SteadyNanos()),
      line_type_(FileType(options.line.out_fd)) {
    if (options_.line.telnet) output_.queue() += Telnet::Greeting();
    Send(BbsWriter::EnterSequence());
    // The answer comes among the keys, whenever it comes.
    Send(kDeviceAttributesRequest);
}

Time DoorHost::Now() {
    return SteadyNanos() - start_;
}

void DoorHost::Beep() {
    if (output_.open()) Send("\a");
}

void DoorHost::Send(std::string_view bytes) {
    if (options_.line.telnet)
        Telnet::AppendData(bytes, output_.queue());
    else
        output_.queue() += bytes;
}

// The input ends when the caller hangs up: end of input, a closed socket, EIO.
void DoorHost::Received(std::string_view bytes) {
    std::string data, replies;
    telnet_.Feed(bytes, data, replies);
    output_.queue() += replies;
    decoder_.Feed(data, decoded_);
    cterm_.Feed(data);
    if (cterm_.found() && !writer_.cterm()) {
        writer_.UseCterm();
        shown_valid_ = false;
    }
}

std::size_t DoorHost::Unsent() const {
    // A socket's or a terminal's output queue; a pipe says how much waits in it to be read.
    int n = 0;
    const unsigned long request = line_type_ == S_IFSOCK  ? SIOCOUTQ
                                  : line_type_ == S_IFIFO ? FIONREAD
                                                          : TIOCOUTQ;
    if (ioctl(options_.line.out_fd, request, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

// A frame goes out at most once a retrace, and only when the caller has received every byte of
// the last one: what is queued on a slow line is never more than a frame.
void DoorHost::PresentIfDue(Time now) {
    picture_ = PictureNow();
    if (writer_.cterm()) {
        const auto adapter = assets::AdapterFont();
        custom_font_ = !std::equal(machine_.font.begin(), machine_.font.end(), adapter.begin());
    }
    frame_waiting_ = !shown_valid_ || !(picture_ == shown_) || custom_font_ != shown_custom_font_ ||
                     (custom_font_ && machine_.font != shown_font_);
    const std::int64_t retrace = RetraceIndexAt(now);
    if (!frame_waiting_ || !output_.Ready() || retrace <= last_frame_retrace_ || Unsent() > 0)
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

// A CTerm client is sent the loaded font itself; any other client letters the page in its own
// font, so the codes whose glyph the loaded font draws in another code's shape are sent as that
// code, as the terminal host does.
line::Picture DoorHost::PictureNow() {
    if (writer_.cterm()) return line::PictureOf(machine_);
    return line::PictureOf(machine_, glyphs_.For(machine_.font));
}

void DoorHost::BuildFrame(const line::Picture& picture) {
    frame_.clear();
    if (!writer_.cterm()) {
        writer_.Frame(picture, frame_);
        return;
    }
    CtermExtras extras;
    for (std::uint8_t c = 0; c < 16; ++c) extras.colours[c] = line::Widen(machine_.TextColour(c));
    extras.page = &machine_.page;
    extras.blink = machine_.blink;
    if (custom_font_) extras.font = &machine_.font;
    writer_.Frame(picture, frame_, &extras);
}

Time DoorHost::TimeToNextDuty(Time now) const {
    Time duty = input_.EscapeWait(decoder_);
    // A changed picture waits for the next retrace, and then for the line to have carried the
    // last frame, which nothing reports: it is looked at again each retrace.
    if (output_.Ready() && frame_waiting_)
        duty = line::SoonerWait(duty, NextRetraceAfter(now) - now);
    return duty;
}

void DoorHost::Finish(std::string_view after) {
    if (!output_.open()) return;
    // The page as it is at the end goes out behind whatever frame is still under way.
    output_.Drain(kFinishTimeout);
    BuildFrame(PictureNow());
    Send(frame_);
    Send(writer_.Leave());
    Send(after);
    output_.Drain(kFinishTimeout);
}

}  // namespace pc::door
