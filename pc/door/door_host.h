#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/door/bbs_writer.h"
#include "pc/door/cterm.h"
#include "pc/door/telnet.h"
#include "pc/host.h"
#include "pc/line/glyph_substitutes.h"
#include "pc/line/line_host.h"
#include "pc/line/text_picture.h"
#include "pc/machine.h"

namespace pc::door {

struct DoorLine {
    int in_fd = 0;   // the caller's keys
    int out_fd = 1;  // the caller's screen; writes to it must not block
    // A telnet connection: the door negotiates and doubles FFh in what it sends. Telnet commands
    // are taken out of what the caller sends on any line, as a board may pass them on.
    bool telnet = false;
};

// The exit code of a run whose caller hung up.
constexpr int kHangUpExitCode = 255;

struct DoorOptions {
    DoorLine line;
    Time escape_timeout = Millis(100);  // a lone Esc, told from a sequence cut by the network
    bool signals = false;               // the signal handlers of pc/line/signals.h are in
};

// The host of a door: real time from a steady clock, the caller's keys (telnet taken out,
// code page 437 or UTF-8 text), frames of changed cells in ANSI-BBS. A frame goes out only when
// the caller has received the last one, so a slow line skips pictures instead of falling
// behind the program.
class DoorHost : public line::LineHost {
  public:
    DoorHost(Machine& machine, const DoorOptions& options);

    Time Now() override;
    void Beep() override;

    // Ends the run's drawing: the last frame is sent, the caller's screen given back as it
    // was taken, then `after` (code page 437) goes out.
    void Finish(std::string_view after = {});

    std::size_t frames_sent() const { return frames_sent_; }

  private:
    // Telnet commands are taken out, and CTerm's answer is looked for among the keys.
    void Received(std::string_view bytes) override;
    void PresentIfDue(Time now) override;
    Time TimeToNextDuty(Time now) const override;
    // The machine's picture as this caller's client is to show it.
    line::Picture PictureNow();
    // The frame that changes the caller's screen to `picture`.
    void BuildFrame(const line::Picture& picture);
    // Adds data for the caller's screen to what is to be written.
    void Send(std::string_view bytes);
    // Bytes written that the caller has not received yet (still in the kernel's buffers).
    std::size_t Unsent() const;

    DoorOptions options_;
    std::int64_t start_;
    unsigned line_type_;  // the file type of the caller's screen (S_IFSOCK, S_IFIFO...)
    Telnet telnet_;
    CtermDetector cterm_;

    BbsWriter writer_;
    line::GlyphSubstitution glyphs_;  // the lettering of the font loaded now, for a plain client
    line::Picture picture_, shown_;
    bool shown_valid_ = false;
    // With CTerm, the font is part of the picture: the program's own is shown while loaded.
    bool custom_font_ = false, shown_custom_font_ = false;
    Font shown_font_{};
    std::int64_t last_frame_retrace_ = -1;
    bool frame_waiting_ = false;
    std::string frame_;
    std::size_t frames_sent_ = 0;
};

}  // namespace pc::door
