#pragma once
// The AdLib card of the real hosts: an FM chip whose sound goes to the default audio output
// (through SDL, so PipeWire, PulseAudio or ALSA), with the timer tick kept by the output's
// sample clock. Where no output device can be opened the machine has no card, and nothing is
// said about it.
#include <memory>

#include "pc/machine.h"

namespace pc::audio {

class AudioOutput {
  public:
    // Puts the card into the machine while the object lives; `tick` runs at every timer tick,
    // on the audio thread.
    AudioOutput(Machine& machine, void (*tick)());
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // An output device was opened and the card is in the machine.
    bool active() const { return device_ != nullptr; }

    // Pauses the output device, timer ticks and all (true), or lets it play on (false): the
    // music stands still with the machine's clock. Does nothing while no device is open.
    static void Hold(bool held);

  private:
    struct Device;
    Machine& machine_;
    std::unique_ptr<Device> device_;
};

}  // namespace pc::audio
