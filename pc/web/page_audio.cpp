#include "pc/web/page_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "pc/opl2_chip.h"

// The page's side: its output's rate (0 without one), the frames it has played so far, and the
// register writes since the last call (pairs of the frame a write falls on and its register and
// value as reg << 8 | value) with the frame up to which the output may now play.
EM_JS(int, ravivozu_audio_rate, (), { return Module.page ? Module.page.audioRate() : 0; });
EM_JS(double, ravivozu_audio_played, (), { return Module.page.audioPlayed(); });
EM_JS(void, ravivozu_audio_release, (const double* writes, int count, double until),
      { Module.page.audioRelease(HEAPF64.slice(writes >> 3, (writes >> 3) + 2 * count), until); });

namespace pc::web {

namespace {
constexpr int kBlockFrames = 1024;
// What the output is kept holding: enough to ride out a wait that wakes late (timers are only
// as good as the page's event loop) without adding much to how late a tick's writes are heard.
constexpr int kLeastHeld = 2 * kBlockFrames;
constexpr int kMostHeld = 4 * kBlockFrames;
}  // namespace

// The machine's card: the chip's ports, each register write noted with the frame it is heard
// from (a tick's at the tick's frame, the flow's at the first frame not yet handed over).
class PageAudio::TimedPorts : public FmChip {
  public:
    explicit TimedPorts(int rate) : chip(rate, Opl2Chip::Part::kPortsOnly) {}

    void WritePort(std::uint16_t port, std::uint8_t value, Time now) override {
        chip.WritePort(port, value, now);
        if (port == kPortAdlibAddress) {
            address_ = value;
        } else if (port == kPortAdlibData && stream) {
            writes.push_back(static_cast<double>(stream->frames()));
            writes.push_back(address_ << 8 | value);
        }
    }
    std::uint8_t ReadPort(std::uint16_t port, Time now) override {
        return chip.ReadPort(port, now);
    }

    Opl2Chip chip;
    const SoundStream* stream = nullptr;
    std::vector<double> writes;

  private:
    std::uint8_t address_ = 0;
};

PageAudio::PageAudio(Machine& machine, void (*tick)()) : machine_(machine) {
    rate_ = ravivozu_audio_rate();
    if (rate_ <= 0) return;
    card_ = std::make_unique<TimedPorts>(rate_);
    stream_ = std::make_unique<SoundStream>(card_->chip, tick);
    card_->stream = stream_.get();
    machine_.fm = card_.get();
}

PageAudio::~PageAudio() {
    if (card_ && machine_.fm == card_.get()) machine_.fm = nullptr;
}

void PageAudio::Feed() {
    if (!stream_) return;
    const auto played = static_cast<std::int64_t>(ravivozu_audio_played());
    // After the output ran dry it goes on from what it is given next.
    const std::int64_t held = std::max<std::int64_t>(stream_->frames() - played, 0);
    const bool release = held < kMostHeld - kBlockFrames;
    if (release)
        for (std::int64_t h = held; h < kMostHeld; h += kBlockFrames)
            stream_->Advance(kBlockFrames);
    if (!release && card_->writes.empty()) return;
    ravivozu_audio_release(card_->writes.data(), static_cast<int>(card_->writes.size() / 2),
                           static_cast<double>(stream_->frames()));
    card_->writes.clear();
}

Time PageAudio::PlayableAhead() const {
    if (!stream_) return std::numeric_limits<Time>::max();
    const auto played = static_cast<std::int64_t>(ravivozu_audio_played());
    const std::int64_t spare = stream_->frames() - played - kLeastHeld;
    return std::max<std::int64_t>(spare, 0) * 1'000'000'000 / rate_;
}

}  // namespace pc::web
