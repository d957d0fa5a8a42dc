#include "pc/door/door_host.h"

#include <algorithm>

#include "assets/assets.h"
#include "pc/cp437.h"
#include "pc/door/door_system.h"
#include "pc/line/line_wait.h"
#include "pc/line/signals.h"

namespace pc::door {
namespace {

// How long the last picture of a run that ended by itself stays before the board has the
// caller's screen again, unless the caller presses a key.
constexpr Time kLastPictureHeld = Millis(5000);
// How long a caller is given to draw that picture before it is held all the same: a frame and
// a kilobyte take under 20 s at 2400 bps.
constexpr Time kMostWaitForDrawn = Millis(30'000);
constexpr Time kDrawnLookedAt = Millis(20);
// After a hang-up, the most of the program's time that is run through at once for the keys read
// before it: whatever the program does with them, the run ends soon after.
constexpr Time kMostLeftOutAfterHangUp = Millis(60000);

// The test glyph that tells a UTF-8 client from a code page 437 one: U+00E9 in UTF-8 is one
// character in one column to a client that takes UTF-8, and two glyphs to one that takes each
// byte as a glyph. The first frame erases it.
constexpr std::string_view kUtf8Probe = "\x1b[H\xC3\xA9";
constexpr int kUtf8ProbeColumn = 2;  // where a UTF-8 client's cursor is after it

// The font's upload (its 4096 bytes in base64 and the string around them) goes only to a
// client that has been seen to draw that much within a second: on a slower line it would hold
// the pictures back for longer, and the caller sees the page in its own font's lettering.
constexpr double kFontUploadBytes = (4096 + 2) / 3 * 4 + 20;

// Code page 437 text for a UTF-8 client: each glyph as its character, line ends as they are.
std::string Utf8Text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x20)
            out += c;
        else
            AppendUtf8(out, Cp437ToUnicode(b));
    }
    return out;
}

// Nothing on the picture can be read: every glyph blank or in its background's colour (a page
// cleared, or written while the palette is black).
bool NothingToRead(const line::Picture& picture) {
    return std::all_of(picture.cells.begin(), picture.cells.end(), [](const line::Look& look) {
        const std::uint8_t c = look.character;
        return c == 0x00 || c == 0x20 || c == 0xFF || look.fore == look.back;
    });
}

// A notice over the bottom row of the page, bright white on red, centred.
std::string NoticeLine(std::string_view text) {
    std::string line(kColumns, ' ');
    const std::size_t length = std::min<std::size_t>(text.size(), kColumns);
    text.copy(line.data() + (kColumns - length) / 2, length);
    return "\x1b[" + std::to_string(kRows) + ";1H\x1b[0;1;37;41m" + line + "\x1b[0m";
}

}  // namespace

DoorHost::DoorHost(Machine& machine, const DoorOptions& options)
    : LineHost(machine, {.in_fd = options.line.in_fd,
                         .out_fd = options.line.out_fd,
                         .socket = system::ScreenLineOf(options.line.out_fd, options.line.telnet) ==
                                   system::ScreenLine::kSocket,
                         .cp437_bytes = true,
                         .position_reports = true,
                         .escape_timeout = options.escape_timeout,
                         .signals = options.signals,
                         .most_left_out = kMostLeftOutAfterHangUp}),
      options_(options),
      screen_line_(system::ScreenLineOf(options.line.out_fd, options.line.telnet)),
      telnet_(!options.line.telnet),
      start_(SteadyNanos()),
      last_key_at_(start_) {
    if (options_.line.telnet) output().queue() += Telnet::Greeting();
    Send(BbsWriter::EnterSequence());
    // The answers come among the keys, whenever they come.
    Send(kDeviceAttributesRequest);
    Send(kUtf8Probe);
    Send(kPositionRequest, true);
}

void DoorHost::Beep() {
    if (output().open()) Send("\a");
}

void DoorHost::Send(std::string_view bytes, bool question) {
    if (options_.line.telnet)
        Telnet::AppendData(bytes, output().queue());
    else
        output().queue() += bytes;
    pacing_.Sent(bytes.size(), question, SteadyNanos());
}

// The input ends when the caller hangs up: end of input, a closed socket, EIO. A lone FFh
// becomes data once past due, before a lone Esc is timed out.
void DoorHost::Received(std::string_view bytes) {
    if (!bytes.empty()) {
        std::string data, replies;
        telnet_.Feed(bytes, data, replies);
        output().queue() += replies;
        last_input_at_ = SteadyNanos();
        TakeData(data);
    }
    if (!telnet_.Pending() || TelnetWait() != 0) return;
    std::string data;
    telnet_.TimedOut(data);
    TakeData(data);
}

void DoorHost::TakeData(std::string_view data) {
    // Answers read together are measured as drawn together.
    const std::int64_t now = SteadyNanos();
    const auto positions = Decode(data);
    for (const auto& position : positions) Answered(position, now);
    // A terminal in line mode ends a typed line with a bare LF (a telnet client with CR LF or
    // CR NUL, a board with CR).
    if (!positions.empty() && data.ends_with('\n') && !data.ends_with("\r\n"))
        pacing_.HeldToLineEnds();
    cterm_.Feed(data);
    if (cterm_.TakeFontStateQuestion()) Send(kFontStateRequest);
    if (cterm_.found() && !writer_.cterm()) {
        writer_.UseCterm(cterm_.font_slot());
        gate_.Forget();
    }
    // Where the client has been seen to draw the font within a second, CTerm gets it; never on
    // a line once seen slow, nor without an answer to measure by.
    if (writer_.cterm() && !font_allowed_ &&
        pacing_.Rate(kFontUploadBytes) == AnswerPacing::Drawing::kFast) {
        font_allowed_ = true;
        gate_.Forget();
    }
}

void DoorHost::Answered(const line::InputDecoder::Position& position, std::int64_t now) {
    pacing_.Answered(now);
    if (probe_answered_) return;
    probe_answered_ = true;
    if (position.column == kUtf8ProbeColumn) {
        writer_.UseUtf8();
        gate_.Forget();
    }
}

std::pair<DoorHost::Limit, std::int64_t> DoorHost::NextLimit() const {
    std::pair<Limit, std::int64_t> next{Limit::kNone, 0};
    if (options_.idle_limit > 0) next = {Limit::kIdle, last_key_at_ + options_.idle_limit};
    // The notice is up and gone before the board's time runs out.
    if (options_.time_left >= 0) {
        const std::int64_t at = start_ + std::max<Time>(0, options_.time_left - kLastPictureHeld);
        if (next.first == Limit::kNone || at < next.second) next = {Limit::kTime, at};
    }
    return next;
}

void DoorHost::Attend() {
    if (keys_typed() != keys_seen_) {
        keys_seen_ = keys_typed();
        last_key_at_ = SteadyNanos();
        pacing_.Typed(last_key_at_);
    }
    if (const auto [limit, at] = NextLimit(); limit != Limit::kNone && SteadyNanos() >= at) {
        ended_for_ = limit;
        throw RunEnd{kBreakExitCode};
    }
    PresentIfDue(Now());
}

// An FFh waits for a command to follow as long as a lone Esc waits for a sequence.
Time DoorHost::TelnetWait() const {
    if (!telnet_.Pending()) return -1;
    if (!InputOpen()) return 0;
    return std::max<Time>(0, last_input_at_ + options_.escape_timeout - SteadyNanos());
}

std::size_t DoorHost::Unsent() const {
    return system::Unsent(options_.line.out_fd, screen_line_);
}

// A frame goes out at most once a retrace, and only when the caller has received every byte of
// the last one and, where it answers position requests, drawn all but a few of them: what is
// ahead of the caller's screen is never more than about a frame.
void DoorHost::PresentIfDue(Time now) {
    if (OwnFont()) {
        const auto adapter = assets::AdapterFont();
        custom_font_ = !std::equal(machine().font.begin(), machine().font.end(), adapter.begin());
    }
    const line::Picture picture = PictureNow();
    if (NothingToRead(picture)) nothing_shown_at_ = SteadyNanos();
    gate_.Look(picture, custom_font_ != shown_custom_font_ ||
                            (custom_font_ && machine().font != shown_font_));
    if (!gate_.Due(now) || !output().Ready() || Unsent() > 0 || !pacing_.MaySend(SteadyNanos()))
        return;
    shown_custom_font_ = custom_font_;
    if (custom_font_) shown_font_ = machine().font;
    BuildFrame(gate_.Take(now));
    if (!frame_.empty()) {
        gate_.Sent();
        Send(frame_);
        if (pacing_.Asking()) Send(kPositionRequest, true);
    }
}

// A CTerm client with the program's font is sent the page's own codes; any other client letters
// the page in its own font, so the codes whose glyph the loaded font draws in another code's
// shape are sent as that code, as the terminal host does.
line::Picture DoorHost::PictureNow() {
    if (OwnFont()) return line::PictureOf(machine());
    return line::PictureOf(machine(), glyphs_.For(machine().font));
}

void DoorHost::BuildFrame(const line::Picture& picture) {
    frame_.clear();
    if (!writer_.cterm()) {
        writer_.Frame(picture, frame_);
        return;
    }
    CtermExtras extras;
    for (std::uint8_t c = 0; c < 16; ++c) extras.colours[c] = line::Widen(machine().TextColour(c));
    extras.page = &machine().page;
    extras.blink = machine().blink;
    if (custom_font_) extras.font = &machine().font;
    writer_.Frame(picture, frame_, &extras);
}

Time DoorHost::TimeToNextDuty(Time now) const {
    Time duty = line::SoonerWait(EscapeWait(), TelnetWait());
    // A changed picture waits for the next retrace, and then for the line to have carried the
    // last frame, which nothing reports, or for the caller's answer: it is looked at again each
    // retrace.
    if (const auto [limit, at] = NextLimit(); limit != Limit::kNone)
        duty = line::SoonerWait(duty, std::max<Time>(0, at - SteadyNanos()));
    if (!output().Ready() || !gate_.waiting()) return duty;
    return line::SoonerWait(duty, NextRetraceAfter(now) - now);
}

void DoorHost::Finish(std::string_view after, bool hold) {
    if (!output().open()) return;
    // The page as it is at the end goes out behind whatever frame is still under way.
    output().Drain(kFinishTimeout);
    BuildFrame(PictureNow());
    Send(frame_);
    if (ended_for_ != Limit::kNone) {
        // The caller's palette back first, so that the notice reads in its colours.
        if (writer_.cterm()) Send(kPaletteReset);
        Send(NoticeLine(ended_for_ == Limit::kIdle ? IdleNotice(options_.idle_limit)
                                                   : TimeUpNotice()));
        writer_.Invalidate();
        HoldLastPicture(false);
    } else if (hold) {
        HoldLastPicture(true);
    }
    Send(writer_.Leave());
    Send(writer_.utf8() ? Utf8Text(after) : std::string(after));
    output().Drain(kFinishTimeout);
}

// A board redraws its own screen as soon as its door ends, which would take the reminder to
// send the form away before it is read. The run's own last picture is held from when the caller
// has drawn it: on a slow line that may be many seconds after the line took it.
void DoorHost::HoldLastPicture(bool credits) {
    // Its answer tells when the caller has drawn it all.
    Send(kPositionRequest, true);
    output().Drain(kFinishTimeout);
    const bool pressed = credits && nothing_shown_at_ >= 0 && last_key_at_ > nothing_shown_at_;
    machine().keyboard.Reset();
    const std::int64_t drawn_by = SteadyNanos() + kMostWaitForDrawn;
    std::int64_t until = credits ? -1 : SteadyNanos() + kLastPictureHeld;
    for (;;) {
        PollInput();
        if (LineGone() || !machine().keyboard.Empty() || machine().break_pending) return;
        if (pressed && Drawn()) return;
        if (options_.signals && line::EndingSignal()) return;
        if (until < 0 && (Drawn() || SteadyNanos() >= drawn_by))
            until = SteadyNanos() + kLastPictureHeld;
        Time left = (until < 0 ? drawn_by : until) - SteadyNanos();
        if (until >= 0 && left <= 0) return;
        // Nothing tells when the line has carried the last bytes: it is looked at again.
        if (until < 0 || pressed) left = std::min(left, kDrawnLookedAt);
        output().Write();
        WaitOnLine(line::SoonerWait(std::max<Time>(0, left), TimeToNextDuty(Now())));
    }
}

bool DoorHost::Drawn() const {
    return output().Ready() && Unsent() == 0 && (!pacing_.answering() || pacing_.unanswered() == 0);
}

}  // namespace pc::door
