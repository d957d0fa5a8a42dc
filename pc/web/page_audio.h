#pragma once
// The AdLib card of the browser page: the FM chip rendered on the page's own thread, in the
// waits, and handed to the page's audio output (an AudioWorklet that only plays what it is
// given). The timer tick falls between the samples as on the native hosts, so the tick keeps
// the audio clock. Without an audio output (NOSOUND, or a page where none could be started) the
// machine has no card.
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/opl2_chip.h"
#include "pc/sound_stream.h"

namespace pc::web {

class PageAudio {
  public:
    // Puts the card into the machine while the object lives; `tick` runs at every timer tick.
    PageAudio(Machine& machine, void (*tick)());
    ~PageAudio();
    PageAudio(const PageAudio&) = delete;
    PageAudio& operator=(const PageAudio&) = delete;

    // Renders sound until the output holds enough to play on until the next feed.
    void Feed();
    // How long from now the output can play on what it holds before it needs a feed; none
    // without an output.
    Time PlayableAhead() const;

  private:
    Machine& machine_;
    int rate_ = 0;
    std::unique_ptr<Opl2Chip> chip_;
    std::unique_ptr<SoundStream> stream_;
    std::vector<std::int16_t> buffer_;
};

}  // namespace pc::web
