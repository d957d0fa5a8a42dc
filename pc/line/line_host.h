#pragma once
// The skeleton of a host on a byte line (a terminal, a door's caller): real time from a steady
// clock, keys decoded from the line's bytes into the BIOS buffer, frames written when the line
// can take them, the signals answered, and the run ended once the line is gone. Each host adds
// what is its own through the hooks below.
#include <cstdint>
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
    bool cp437_bytes = false;  // typed bytes that are not UTF-8 are code page 437 (a caller's)
    Time escape_timeout = Millis(50);  // how long a lone Esc waits for the rest of a sequence
    bool signals = false;              // the signal handlers of signals.h are installed
    int gone_exit_code = 255;          // the exit code of a run whose line went away
};

class LineHost : public Host {
  public:
    ~LineHost() override;

    void WaitUntil(Time t) final;
    void WaitForKey() final;
    void PollInput() final;

    std::size_t bytes_written() const { return output_.bytes_written(); }

  protected:
    // How long the end of the run waits for a slow line to take the last bytes.
    static constexpr Time kFinishTimeout = Millis(1000);

    // Becomes the machine's host.
    LineHost(Machine& machine, const LineHostSetup& setup);

    // While held, the machine's clock stands still: a wait ends only for a break, and keys do
    // not reach the program.
    virtual bool Held() const { return false; }
    // Keys typed now are dropped as they come.
    virtual bool DropsKeys() const { return false; }
    // Bytes the line brought, for the decoder unless the host takes something out first.
    virtual void Received(std::string_view bytes) { decoder_.Feed(bytes, decoded_); }
    // The signals of a job under a shell's control and of a resized terminal. A door is no job
    // of a shell's, and its caller cannot resize: for it these do nothing.
    virtual void Stopped() {}
    virtual void Continued() {}
    virtual void Resized() {}
    // A suspend key (Ctrl+Z) was typed.
    virtual void SuspendAsked() {}
    // After the keys of a service are delivered, before the run may end.
    virtual void KeysDelivered() {}
    // Puts a frame on the output when one is due.
    virtual void PresentIfDue(Time now) = 0;
    // How long until something in the host itself is due, < 0 when nothing is.
    virtual Time TimeToNextDuty(Time now) const = 0;

    Machine& machine_;
    const bool signals_;
    InputDecoder decoder_;
    std::vector<KeyEvent> decoded_;
    KeyQueue queue_;
    LineInput input_;
    LineOutput output_;

  private:
    // Everything a wait does between polls: signals, input, the frame due, output.
    void Service();
    void ReadInput();

    const int gone_exit_code_;
};

}  // namespace pc::line
