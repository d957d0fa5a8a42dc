/*
 * Renders a module to samples without an audio device, by running the shared music service on a
 * temporary machine. Filling the stream moves time on: it calls the tick, the tick's register
 * writes pass through the machine's ports to the listened card, and the card hands them to the
 * chip. The machine has to be current before MusicStart, which keeps a pointer to it, and has to
 * live until MusicStop has silenced the player through it.
 */
#include "music/song_render.h"

#include <algorithm>

#include "music/hsc_player.h"
#include "music/music.h"
#include "pc/machine.h"
#include "pc/opl2_chip.h"
#include "pc/sound_stream.h"

namespace music {

namespace {

constexpr int kSinkBlockFrames = 4096;

// The card with a listener on its data port.
class ListenedChip : public pc::FmChip {
  public:
    explicit ListenedChip(pc::Opl2Chip& chip) : chip_(chip) {}

    void WritePort(std::uint16_t port, std::uint8_t value, pc::Time now) override {
        if (port == pc::kPortAdlibAddress) address_ = value;
        // A data write carries no register number, so it is reported with the address latched
        // last.
        if (port == pc::kPortAdlibData && listener) listener(address_, value);
        chip_.WritePort(port, value, now);
    }
    std::uint8_t ReadPort(std::uint16_t port, pc::Time now) override {
        return chip_.ReadPort(port, now);
    }

    std::function<void(std::uint8_t, std::uint8_t)> listener;

  private:
    pc::Opl2Chip& chip_;
    std::uint8_t address_ = 0;
};

}  // namespace

Rendering RenderSong(std::span<const std::uint8_t> module, const RenderOptions& options) {
    Rendering out;
    out.sample_rate = options.sample_rate;
    out.ticks = options.ticks > 0 ? options.ticks : PassTicks(module);

    pc::Opl2Chip chip(options.sample_rate);
    ListenedChip card(chip);
    pc::Machine machine;
    machine.fm = &card;
    pc::SetCurrent(&machine);

    pc::SoundStream stream(chip, [&] {
        MusicTimerTick();
        if (options.fade_at && stream.ticks() == *options.fade_at) MusicFade();
    });
    if (options.on_write)
        card.listener = [&](std::uint8_t reg, std::uint8_t value) {
            options.on_write(stream.ticks(), reg, value);
        };

    MusicStart(module);
    if (options.fade_at == 0) MusicFade();
    out.frames = stream.TickFrame(out.ticks + 1);
    if (options.sink) {
        options.sink->Begin(out.frames);
        std::vector<std::int16_t> block(2 * kSinkBlockFrames);
        for (std::int64_t left = out.frames; left > 0; left -= kSinkBlockFrames) {
            // 10000 frames go out as blocks of 4096, 4096 and 1808.
            const int n = static_cast<int>(std::min<std::int64_t>(left, kSinkBlockFrames));
            stream.Fill(block.data(), n);
            options.sink->Take(std::span(block).first(2 * static_cast<std::size_t>(n)));
        }
    } else {
        out.samples.resize(static_cast<std::size_t>(2 * out.frames));
        stream.Fill(out.samples.data(), static_cast<int>(out.frames));
    }

    // Cleared first, so that the writes with which MusicStop silences the chip are not reported.
    card.listener = nullptr;
    MusicStop();
    pc::SetCurrent(nullptr);
    return out;
}

}  // namespace music
