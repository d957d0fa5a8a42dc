#pragma once
// The AdLib card of the browser page. The chip's ports (timers and status byte) answer on the
// page's thread, where the program and its music service run; the sound itself is made on the
// audio worklet's own thread, from the register writes handed to it with the frames they fall
// on. The timer tick falls between the frames as on the native hosts, so the tick keeps the
// audio clock: the ticks run here, in the waits, a little ahead of what the output plays, and
// the output makes the sound up to the frame it has been given the writes for. Without an audio
// output (NOSOUND, or a page where none could be started) the machine has no card.
#include <memory>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/sound_stream.h"

namespace pc::web {

class PageAudio {
  public:
    // Puts the card into the machine while the object lives; `tick` runs at every timer tick.
    PageAudio(Machine& machine, void (*tick)());
    ~PageAudio();
    PageAudio(const PageAudio&) = delete;
    PageAudio& operator=(const PageAudio&) = delete;

    // Runs the ticks until the output has enough to play on until the next feed, and hands it
    // the writes made since the last feed.
    void Feed();
    // How long from now the output can play on what it holds before it needs a feed; none
    // without an output.
    Time PlayableAhead() const;

  private:
    class TimedPorts;

    Machine& machine_;
    int rate_ = 0;
    std::unique_ptr<TimedPorts> card_;
    std::unique_ptr<SoundStream> stream_;
};

}  // namespace pc::web
