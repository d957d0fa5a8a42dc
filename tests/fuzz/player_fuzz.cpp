// The module player over arbitrary bytes: whatever a module holds, playing it must stay
// inside its bytes, write only the chip's registers and keep its position on the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "music/hsc_player.h"

namespace {

struct CheckedWriter : music::OplWriter {
    void Write(std::uint8_t reg, std::uint8_t) override {
        if (reg == 0 || reg > 0xF5) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so that a read past it is caught.
    const auto module = std::make_unique<std::uint8_t[]>(size ? size : 1);
    std::copy(data, data + size, module.get());
    const std::span<const std::uint8_t> bytes(module.get(), size);

    CheckedWriter out;
    music::HscPlayer player(out);
    player.Start(bytes);
    // Long enough for several patterns at any speed, with a fade on the way.
    for (int tick = 1; tick <= 2000; ++tick) {
        if (tick == 500) player.Fade();
        player.Tick();
        if (player.position() < -1 || player.position() > 50) std::abort();
        if (player.row() < 0 || player.row() > 63) std::abort();
        if (player.speed() < 1 || player.speed() > 16) std::abort();
    }
    player.Silence();
    const std::int64_t pass = music::PassTicks(bytes);
    if (pass < 1 || pass > 51 * 64 * 16 + 1) std::abort();
    return 0;
}
