#include "pc/web/page_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <limits>

// The page's side: its output's rate (0 without one), the frames it has played so far, and a
// block of frames handed over to play after those it holds.
EM_JS(int, ravivozu_audio_rate, (), { return Module.page ? Module.page.audioRate() : 0; });
EM_JS(double, ravivozu_audio_played, (), { return Module.page.audioPlayed(); });
EM_JS(void, ravivozu_audio_play, (const std::int16_t* stereo, int frames),
      { Module.page.audioPlay(HEAP16.subarray(stereo >> 1, (stereo >> 1) + 2 * frames)); });

namespace pc::web {

namespace {
constexpr int kBlockFrames = 1024;
// What the output is kept holding: enough to ride out a wait that wakes late (timers are only
// as good as the page's event loop) without adding much to how late a tick's writes are heard.
constexpr int kLeastHeld = 2 * kBlockFrames;
constexpr int kMostHeld = 4 * kBlockFrames;
}  // namespace

PageAudio::PageAudio(Machine& machine, void (*tick)()) : machine_(machine) {
    rate_ = ravivozu_audio_rate();
    if (rate_ <= 0) return;
    chip_ = std::make_unique<Opl2Chip>(rate_);
    stream_ = std::make_unique<SoundStream>(*chip_, tick);
    buffer_.resize(2 * kBlockFrames);
    machine_.fm = chip_.get();
}

PageAudio::~PageAudio() {
    if (chip_ && machine_.fm == chip_.get()) machine_.fm = nullptr;
}

void PageAudio::Feed() {
    if (!stream_) return;
    const auto played = static_cast<std::int64_t>(ravivozu_audio_played());
    // After the output ran dry it starts again from what it is given next.
    const std::int64_t held = std::max<std::int64_t>(stream_->frames() - played, 0);
    if (held >= kMostHeld - kBlockFrames) return;
    for (std::int64_t h = held; h < kMostHeld; h += kBlockFrames) {
        stream_->Fill(buffer_.data(), kBlockFrames);
        ravivozu_audio_play(buffer_.data(), kBlockFrames);
    }
}

Time PageAudio::PlayableAhead() const {
    if (!stream_) return std::numeric_limits<Time>::max();
    const auto played = static_cast<std::int64_t>(ravivozu_audio_played());
    const std::int64_t spare = stream_->frames() - played - kLeastHeld;
    return std::max<std::int64_t>(spare, 0) * 1'000'000'000 / rate_;
}

}  // namespace pc::web
