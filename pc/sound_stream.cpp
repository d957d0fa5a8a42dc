/*
 * Cuts each request for frames at the timer ticks; Fill renders the stretches between them, while
 * Advance only counts them.
 */
#include "pc/sound_stream.h"

#include <algorithm>

#include "pc/clock.h"

namespace pc {

SoundStream::SoundStream(Opl2Chip& chip, std::function<void()> tick)
    : chip_(chip), tick_(std::move(tick)), next_tick_frame_(TickFrame(1)) {}

std::int64_t SoundStream::TickFrame(std::int64_t k) const {
    // Worked out from k each time, so rounding does not add up: at 44100 Hz tick 1 falls at frame
    // 2422 and tick 10 at 24222, not 24220.
    return static_cast<std::int64_t>(static_cast<__int128>(k) * chip_.sample_rate() *
                                     kPitCountsPerTick / kPitHz);
}

template <typename Render>
void SoundStream::Run(int frames, Render render) {
    while (frames > 0) {
        if (position_ == next_tick_frame_) {
            ++ticks_;
            next_tick_frame_ = TickFrame(ticks_ + 1);
            // Called after ticks_ has counted this tick but before position_ moves on.
            if (tick_) tick_();
        }
        const int n =
            static_cast<int>(std::min<std::int64_t>(frames, next_tick_frame_ - position_));
        render(n);
        frames -= n;
        position_ += n;
    }
}

void SoundStream::Fill(std::int16_t* stereo, int frames) {
    Run(frames, [&](int n) {
        chip_.Render(stereo, n);
        stereo += 2 * n;
    });
}

void SoundStream::Advance(int frames) {
    Run(frames, [](int) {});
}

}  // namespace pc
