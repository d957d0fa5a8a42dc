// The audio worklet's own module: the FM chip alone, sounding from the register writes the
// program on the page's thread hands over with the frames they fall on. It is a bare
// WebAssembly module, without JavaScript of its own: the worklet (ravivozu-audio.js)
// instantiates it on the audio thread and calls the functions below.
#include <emscripten.h>

#include <cstdint>
#include <memory>

#include "pc/machine.h"
#include "pc/opl2_chip.h"

namespace {

// The most frames one call renders: a render quantum of Web Audio is 128.
constexpr int kMostFrames = 1024;

std::unique_ptr<pc::Opl2Chip> chip;
std::int16_t samples[2 * kMostFrames];

}  // namespace

extern "C" {

// A chip as the card's is when the machine is switched on, at the output's rate; returns where
// chip_render leaves its samples.
EMSCRIPTEN_KEEPALIVE std::int16_t* chip_start(int rate) {
    chip = std::make_unique<pc::Opl2Chip>(rate);
    return samples;
}

// One register write, as the program's two port writes make it.
EMSCRIPTEN_KEEPALIVE void chip_write(int reg, int value) {
    chip->WritePort(pc::kPortAdlibAddress, static_cast<std::uint8_t>(reg), 0);
    chip->WritePort(pc::kPortAdlibData, static_cast<std::uint8_t>(value), 0);
}

// The next frames (at most kMostFrames), two 16-bit samples (left, right) a frame.
EMSCRIPTEN_KEEPALIVE void chip_render(int frames) {
    chip->Render(samples, frames);
}

}  // extern "C"
