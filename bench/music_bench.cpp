// The music's cost: how fast a pass of each song renders, and how much of a CPU the audio
// thread takes while the program waits for a key with a song playing (or none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "assets/assets.h"
#include "music/hsc_player.h"
#include "music/music.h"
#include "music/song_render.h"
#include "pc/machine.h"
#include "pc/opl2_chip.h"
#include "pc/sound_stream.h"

namespace {

constexpr double kTickSeconds = 65'536.0 / 1'193'182;

// One pass of the song, rendered to samples at 44.1 kHz. "x_realtime": seconds of song made
// per second of work.
void RenderPass(benchmark::State& state, assets::Bytes song) {
    const double song_seconds = static_cast<double>(music::PassTicks(song)) * kTickSeconds;
    for (auto _ : state) {
        const music::Rendering r = music::RenderSong(song, {});
        benchmark::DoNotOptimize(r.samples.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(song_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(RenderPass, intro, assets::IntroSong())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderPass, form, assets::FormSong())->Unit(benchmark::kMillisecond);

// What the audio callback does for one second of sound at 48 kHz in buffers of 1024 frames,
// as it does on the terminal and window hosts: "cpu_percent" is the share of one core.
void AudioThread(benchmark::State& state, bool playing) {
    constexpr int kBufferFrames = 1024, kBuffers = 47;  // about a second
    pc::Opl2Chip chip(48'000);
    pc::Machine machine;
    machine.fm = &chip;
    pc::SetCurrent(&machine);
    if (playing) music::MusicStart(assets::IntroSong());
    pc::SoundStream stream(chip, &music::MusicTimerTick);
    std::vector<std::int16_t> buffer(2 * kBufferFrames);
    double busy = 0, sound = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBuffers; ++i) stream.Fill(buffer.data(), kBufferFrames);
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sound += kBuffers * kBufferFrames / 48'000.0;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["cpu_percent"] = 100 * busy / sound;
    music::MusicStop();
    pc::SetCurrent(nullptr);
}
BENCHMARK_CAPTURE(AudioThread, song_playing, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AudioThread, no_song, false)->Unit(benchmark::kMillisecond);

// One tick of the player alone, on the intro song.
void PlayerTick(benchmark::State& state) {
    struct Nowhere : music::OplWriter {
        void Write(std::uint8_t, std::uint8_t) override {}
    } nowhere;
    music::HscPlayer player(nowhere);
    player.Start(assets::IntroSong());
    for (auto _ : state) player.Tick();
}
BENCHMARK(PlayerTick);

}  // namespace
