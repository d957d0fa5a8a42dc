#pragma once
// The card's sound at an output rate, with the PC's timer tick falling between the samples at
// exact positions: tick k comes before sample k x rate / 18.2065, so whatever a tick writes to
// the chip is heard from that sample on.
#include <cstdint>
#include <functional>

#include "pc/opl2_chip.h"

namespace pc {

class SoundStream {
  public:
    SoundStream(Opl2Chip& chip, std::function<void()> tick);

    // The next frames, two 16-bit samples (left, right) a frame.
    void Fill(std::int16_t* stereo, int frames);
    // The next frames' ticks alone, for a chip whose sound is made elsewhere from its writes:
    // while a tick runs, frames() is the frame it comes before.
    void Advance(int frames);

    std::int64_t ticks() const { return ticks_; }
    std::int64_t frames() const { return position_; }
    // The frame that tick k comes before.
    std::int64_t TickFrame(std::int64_t k) const;

  private:
    // Runs the ticks over the next frames, with `render(n)` making each stretch between them.
    template <typename Render>
    void Run(int frames, Render render);

    Opl2Chip& chip_;
    std::function<void()> tick_;
    std::int64_t position_ = 0;
    std::int64_t ticks_ = 0;
    std::int64_t next_tick_frame_;
};

}  // namespace pc
