#pragma once
// The host of the tests: virtual time (a wait advances a counter, nothing sleeps), keystrokes
// from a script, queued as a real host queues them, and a record of every frame that the
// retraces would have shown.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "pc/key_queue.h"
#include "pc/machine.h"
#include "pc/vga_raster.h"

namespace pc::headless {

// The script ran out while the program was still waiting for input.
struct ScriptExhausted {
    Time at;
};

// What a retrace showed: the adapter's state, from the start of the retrace `at` on. Two frames
// look the same when their states are equal, whenever they showed.
struct Frame : VideoState {
    Time at = 0;
};

// The font loaded is not the adapter's own.
bool HasOwnFont(const VideoState& state);

class HeadlessHost : public Host {
  public:
    explicit HeadlessHost(Machine& machine);

    // ---- the script: inputs are delivered in the order they were given ----
    // A key delivered when the program next looks at an empty keyboard buffer: a typist who
    // waits for the program to ask.
    void Press(std::uint16_t word);
    // Each byte as an ordinary key (scan code 0), one at a time as above.
    void Type(std::string_view text);
    // Keys that all arrive at once, when the program next looks at the keyboard (a paste). Those
    // the BIOS buffer has no room for wait in the host's key queue, as on every other host.
    void Paste(std::string_view text);
    // A key that arrives at a fixed virtual time, whether the program waits for it or not.
    void PressAt(Time at, std::uint16_t word);
    void Break();
    void BreakAt(Time at);

    // Called at every timer tick (18.2065 Hz) with the tick's number, from 1.
    std::function<void(std::int64_t)> on_timer_tick;
    // How long the program may go on waiting for input after the script has run out.
    Time idle_limit = Millis(60'000);

    const std::vector<Frame>& frames() const { return frames_; }
    // Records the picture as it is now (the end of a run shows its last state this way).
    void RecordFinalFrame();
    int beeps() const { return beeps_; }
    // Every scripted input has reached the machine.
    bool script_done() const { return inputs_.empty() && queue_.Empty(); }

    Time Now() override { return now_; }
    void WaitUntil(Time t) override;
    void PollInput() override;
    void WaitForKey() override;
    void Beep() override { ++beeps_; }

  private:
    struct Input {
        std::optional<Time> at;
        bool is_break = false;
        bool with_next = false;  // part of a paste: arrives together with the following input
        std::uint16_t word = 0;
    };
    void AdvanceTo(Time t);
    void Deliver(const Input& input);
    void DeliverDue();
    void RecordFrameIfNew(Time at);
    void CheckIdle();

    Machine& machine_;
    Time now_ = 0;
    std::int64_t last_frame_retrace_ = -1;
    std::int64_t ticks_ = 0;
    std::deque<Input> inputs_;
    KeyQueue queue_;
    std::vector<Frame> frames_;
    std::optional<Time> exhausted_since_;
    int beeps_ = 0;
};

}  // namespace pc::headless
