#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/door/answer_pacing.h"
#include "pc/door/bbs_writer.h"
#include "pc/door/cterm.h"
#include "pc/door/door_limits.h"
#include "pc/door/door_system.h"
#include "pc/door/telnet.h"
#include "pc/host.h"
#include "pc/line/frame_gate.h"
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

struct DoorOptions {
    DoorLine line;
    Time escape_timeout = Millis(100);    // a lone Esc, told from a sequence cut by the network
    bool signals = false;                 // the signal handlers of pc/line/signals.h are in
    Time idle_limit = kDefaultIdleLimit;  // without a key this long the caller is gone; 0: none
    Time time_left = -1;  // the board's time for the caller from the start; < 0: none
};

// The host of a door: real time from a steady clock, the caller's keys (telnet taken out,
// code page 437 or UTF-8 text), frames of changed cells in ANSI-BBS, in UTF-8 for a client
// that takes it. A frame goes out only when the caller has drawn the last one (as its answer
// to a position request says) or the line has carried it, so a slow line or a slow client
// skips pictures instead of falling behind the program.
class DoorHost : public line::LineHost {
  public:
    DoorHost(Machine& machine, const DoorOptions& options);

    void Beep() override;

    // Ends the run's drawing: the last frame is sent, with `hold` left up until the caller
    // presses a key or a few seconds pass, the caller's screen given back as it was taken,
    // then `after` (code page 437) goes out.
    void Finish(std::string_view after = {}, bool hold = false);

    std::size_t frames_sent() const { return gate_.frames_sent(); }
    // The run was ended by the idle limit or the board's time, not by the caller.
    bool ended_by_limit() const { return ended_for_ != Limit::kNone; }

  private:
    // Telnet commands are taken out, and the client's answers are looked for among the keys.
    void Received(std::string_view bytes) override;
    // Ends the run once the caller has been idle too long or the board's time is up, and
    // sends the frame when due.
    void Attend() override;
    Time TimeToNextDuty(Time now) const override;
    void PresentIfDue(Time now);
    // The caller's data, telnet taken out.
    void TakeData(std::string_view data);
    // The client answered a position request: the first answers the test glyph's.
    void Answered(const line::InputDecoder::Position& position, std::int64_t now);
    // Real time until a lone FFh is taken for data, < 0 when none waits.
    Time TelnetWait() const;
    // CTerm is sent the program's font itself (once its line is known to carry it in time).
    bool OwnFont() const { return writer_.cterm() && font_allowed_; }
    // The machine's picture as this caller's client is to show it.
    line::Picture PictureNow();
    // The frame that changes the caller's screen to `picture`.
    void BuildFrame(const line::Picture& picture);
    // Adds data for the caller's screen to what is to be written; `question`: a position
    // request, whose answer paces the frames.
    void Send(std::string_view bytes, bool question = false);
    // Bytes written that the caller has not received yet (still in the kernel's buffers).
    std::size_t Unsent() const;
    // Holds the last picture until a key or a few seconds pass. With `credits`, the run's own
    // last picture, the seconds count from when the caller has drawn it, and a key pressed while
    // it was still being written ends the hold as soon as the caller has drawn it.
    void HoldLastPicture(bool credits);
    // The caller has drawn everything sent, as far as the door can tell.
    bool Drawn() const;
    enum class Limit { kNone, kIdle, kTime };
    // The limit that comes first, and when (steady clock).
    std::pair<Limit, std::int64_t> NextLimit() const;

    DoorOptions options_;
    system::ScreenLine screen_line_;
    Telnet telnet_;
    std::int64_t last_input_at_ = 0;  // steady clock
    const std::int64_t start_;        // steady clock
    std::int64_t last_key_at_;        // steady clock; the start until the first key
    std::uint64_t keys_seen_ = 0;
    // The last time the picture had nothing to read on it (steady clock), -1 before.
    std::int64_t nothing_shown_at_ = -1;
    Limit ended_for_ = Limit::kNone;
    CtermDetector cterm_;
    AnswerPacing pacing_;
    bool probe_answered_ = false;
    bool font_allowed_ = false;

    BbsWriter writer_;
    line::GlyphSubstitution glyphs_;  // the lettering of the font loaded now, for a plain client
    line::FrameGate gate_;
    // With CTerm, the font is part of the picture: the program's own is shown while loaded.
    bool custom_font_ = false, shown_custom_font_ = false;
    Font shown_font_{};
    std::string frame_;
};

}  // namespace pc::door
