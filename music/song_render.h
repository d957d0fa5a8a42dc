#pragma once
// A song played offline, exactly as the music service plays it on an audio host: the same
// service calls, the same chip, the tick on the same sample clock.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace music {

// Where a rendering's samples go as they are made, in place of Rendering::samples, so that a
// song of any length needs only a block's worth of memory.
class SampleSink {
  public:
    virtual ~SampleSink() = default;
    // Before the first block: how many frames (left and right) the blocks will hold in all.
    virtual void Begin(std::int64_t frames) = 0;
    virtual void Take(std::span<const std::int16_t> stereo) = 0;
};

struct RenderOptions {
    std::int64_t ticks = 0;               // 0: one pass of the song
    std::optional<std::int64_t> fade_at;  // MusicFade right after this tick (0: after the start)
    int sample_rate = 44'100;
    // Every register write, with the tick it belongs to: 0 for MusicStart, k for tick k.
    std::function<void(std::int64_t tick, std::uint8_t reg, std::uint8_t value)> on_write;
    SampleSink* sink = nullptr;  // none: the samples are kept in the Rendering
};

struct Rendering {
    int sample_rate = 0;
    std::int64_t ticks = 0;
    std::int64_t frames = 0;
    std::vector<std::int16_t> samples;  // left, right; empty when they went to a sink
};

// Plays ticks 1 to N and the time after the last one until tick N + 1 would come. Runs on a
// machine of its own, made current meanwhile; no other machine may be current.
Rendering RenderSong(std::span<const std::uint8_t> module, const RenderOptions& options);

}  // namespace music
