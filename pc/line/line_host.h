#pragma once
// The skeleton of a host on a byte line (a terminal, a door's caller): real time from a steady
// clock, keys decoded from the line's bytes into the BIOS buffer, frames written when the line
// can take them, the signals that end a run or break into it answered, and the run ended once the
// line is gone. Each host adds what is its own through the hooks below.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/host.h"
#include "pc/key_queue.h"
#include "pc/line/input_decoder.h"
#include "pc/line/key_delivery.h"
#include "pc/line/line_input.h"
#include "pc/line/line_output.h"
#include "pc/machine.h"

namespace pc::line {

struct LineHostSetup {
    int in_fd = 0;             // keys come from here (raw mode is the session's business)
    int out_fd = 1;            // frames go here; writes to it must not block
    bool socket = false;       // the output is a socket, written with send()
    bool key_events = false;   // a console's keys read as its key events (LineEnd::key_events)
    bool cp437_bytes = false;  // typed bytes that are not UTF-8 are code page 437 (a caller's)
    // CSI <row> ; <column> R is the answer to the host's position request, not a key.
    bool position_reports = false;
    Time escape_timeout = Millis(50);  // how long a lone Esc waits for the rest of a sequence
    bool signals = false;              // the signal handlers of signals.h are installed
    // With the line gone and keys read before it still to be taken, the waits are left out, up
    // to this much of the program's time in all (then the run ends): nobody is there to see the
    // time pass. < 0: they are waited as ever.
    Time most_left_out = -1;
    // Pauses the machine's sound (true) while its clock is held, and lets it go on (false).
    std::function<void(bool held)> hold_sound = {};
};

class LineHost : public Host {
  public:
    ~LineHost() override;

    // Steady time since power-on, less the time the machine was held, plus the waits left out.
    Time Now() final;
    void WaitUntil(Time t) final;
    void WaitForKey() final;
    void PollInput() final;

    std::size_t bytes_written() const { return output_.bytes_written(); }
    // The line is gone either way (its input ended, its output refused).
    bool LineGone() const { return !input_.open() || !output_.open(); }

  protected:
    // How long the end of the run waits for a slow line to take the last bytes.
    static constexpr Time kFinishTimeout = Millis(1000);

    // Becomes the machine's host.
    LineHost(Machine& machine, const LineHostSetup& setup);

    // Bytes the line brought in one read, for the decoder unless the host takes something out
    // first; called after every read, also when it brought nothing, so that what a host's own
    // layer under the decoder holds back can go on once past due.
    virtual void Received(std::string_view bytes) { Decode(bytes); }
    // The host's own part of each service, once the keys are delivered: its frame when due.
    virtual void Attend() = 0;
    // How long until something in the host itself is due, < 0 when nothing is.
    virtual Time TimeToNextDuty(Time now) const = 0;

    // While held, the machine's clock stands still: a wait ends only for a break, and keys typed
    // are dropped as they come.
    void Hold(bool held);
    bool held() const { return hold_start_ >= 0; }
    // A suspend key (Ctrl+Z) was typed since the last call.
    bool TakeSuspendAsk();

    // The line's data for the decoder; returns the position reports among it.
    std::vector<InputDecoder::Position> Decode(std::string_view data);
    // How many keys the line has brought so far.
    std::uint64_t keys_typed() const { return keys_typed_; }
    // Real time until a lone Esc becomes a key, < 0 when none waits.
    Time EscapeWait() const { return input_.EscapeWait(decoder_); }
    bool InputOpen() const { return input_.open(); }
    // Waits on the line for input or room, as a host's own wait outside the program's does.
    void WaitOnLine(Time timeout) const;

    Machine& machine() const { return machine_; }
    LineOutput& output() { return output_; }
    const LineOutput& output() const { return output_; }

  private:
    // Everything a wait does between polls: signals, input, the host's duties, output.
    void Service();
    void ReadInput();
    Time RealNow() const { return SteadyNanos() - start_; }

    Machine& machine_;
    const bool signals_;
    const Time most_left_out_;
    const std::function<void(bool)> hold_sound_;
    InputDecoder decoder_;
    std::vector<KeyEvent> decoded_;
    KeyQueue queue_;
    LineInput input_;
    LineOutput output_;
    bool suspend_asked_ = false;
    std::uint64_t keys_typed_ = 0;

    std::int64_t start_;    // steady clock at power-on, ns
    Time held_ = 0;         // how long the machine was held before the current hold
    Time hold_start_ = -1;  // real time the current hold began, -1 when not held
    Time left_out_ = 0;     // the waits left out since the line went away
};

}  // namespace pc::line
