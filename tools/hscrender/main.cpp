// hscrender: plays an HSC module as the program plays it, for checking and enjoying songs.
//   hscrender SONG [--ticks N] [--fade-at T] [--rate HZ] [--wav FILE] [--regs]
// SONG is a module file, or "intro" / "form" for the built-in songs. Without --wav or --regs
// the song plays on the audio output. --rate is the WAV's rate (44100 unless given), as a
// device that plays at that rate would get it.
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets/assets.h"
#include "music/hsc_player.h"
#include "music/music.h"
#include "music/song_render.h"
#include "pc/audio/audio_output.h"
#include "pc/machine.h"
#include "wav_file.h"

namespace {

constexpr std::size_t kLargestFile = 1 << 20;  // far beyond the largest module of 128 patterns

// A ticks of 0 means that none was given. For fade_at 0 is a real value, a fade from the start,
// hence the optional.
struct Options {
    std::string song;
    std::int64_t ticks = 0;
    std::optional<std::int64_t> fade_at;
    int rate = 44'100;
    std::string wav;
    bool regs = false;
};

int Usage() {
    std::fputs(
        "usage: hscrender SONG [--ticks N] [--fade-at T] [--rate HZ] [--wav FILE] [--regs]\n"
        "  SONG: a module file, or intro / form for the built-in songs\n",
        stderr);
    return 2;
}

// Accepts only text that is a number to its last character: "12x" stops early and fails, as do an
// empty text, a negative number and one too large for 64 bits.
std::optional<std::int64_t> Number(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

// An option that takes a value steps i past it. As the last argument it has none, so it falls
// through to the "--" test and is refused, as are unknown options and a second song.
std::optional<Options> Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--regs") {
            o.regs = true;
        } else if (arg == "--ticks" && has_value) {
            const auto n = Number(argv[++i]);
            if (!n || *n == 0) return std::nullopt;
            o.ticks = *n;
        } else if (arg == "--fade-at" && has_value) {
            o.fade_at = Number(argv[++i]);
            if (!o.fade_at) return std::nullopt;
        } else if (arg == "--rate" && has_value) {
            const auto n = Number(argv[++i]);
            // Checked while still 64 bits wide, so the cast to int below cannot cut the number.
            if (!n || *n < 8'000 || *n > 192'000) return std::nullopt;
            o.rate = static_cast<int>(*n);
        } else if (arg == "--wav" && has_value) {
            o.wav = argv[++i];
        } else if (arg.starts_with("--") || !o.song.empty()) {
            return std::nullopt;
        } else {
            o.song = arg;
        }
    }
    if (o.song.empty()) return std::nullopt;
    return o;
}

// The built-in names win over files: a file called intro has to be given as ./intro.
std::optional<std::vector<std::uint8_t>> Load(const std::string& song) {
    if (song == "intro") {
        const auto s = assets::IntroSong();
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    if (song == "form") {
        const auto s = assets::FormSong();
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    std::ifstream file(song, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    // Reads at most one byte beyond the limit, which is enough to tell a file that is too large
    // from one of exactly kLargestFile bytes.
    char c;
    while (bytes.size() <= kLargestFile && file.get(c))
        bytes.push_back(static_cast<std::uint8_t>(c));
    if (bytes.size() > kLargestFile) return std::nullopt;
    return bytes;
}

// ---- playing on the audio output ----
std::atomic<std::int64_t> played_ticks{0};
std::optional<std::int64_t> live_fade_at;

// Plays a tick first and counts it afterwards, so --fade-at 5 starts the fade right after the
// fifth tick.
void LiveTick() {
    // Counted under the service's lock, so the count and the song start together.
    std::lock_guard lock(music::MusicLock());
    music::MusicTimerTick();
    const std::int64_t k = ++played_ticks;
    if (live_fade_at && k == *live_fade_at) music::MusicFade();
}

int PlayLive(const std::vector<std::uint8_t>& module, const Options& o) {
    pc::Machine machine;
    pc::SetCurrent(&machine);
    pc::audio::AudioOutput audio(machine, &LiveTick);
    if (!audio.active()) {
        std::fputs("hscrender: no audio output could be opened\n", stderr);
        return 1;
    }
    // Without --ticks the length is what PassTicks gives for the module.
    const std::int64_t ticks = o.ticks > 0 ? o.ticks : music::PassTicks(module);
    live_fade_at = o.fade_at;
    {
        // The output already has LiveTick by now, so ticks may have been counted before the song;
        // the lock keeps it out while the count is reset and the song started.
        std::lock_guard lock(music::MusicLock());
        played_ticks = 0;
        music::MusicStart(module);
        // LiveTick compares from a count of 1 upwards and would never match 0, so a fade at 0 is
        // asked for here.
        if (o.fade_at == 0) music::MusicFade();
    }
    // A tick lasts 65536 / 1193182 s, the PC timer at its full count, or about 18.2 ticks a
    // second: 182 ticks print as 10.0 s.
    std::printf("playing %s: %lld ticks, %.1f s\n", o.song.c_str(), static_cast<long long>(ticks),
                static_cast<double>(ticks) * 65536 / 1193182);
    std::fflush(stdout);
    while (played_ticks <= ticks) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // With 100 ticks the wait ends when the count reaches 101, so the hundredth is not cut off as
    // it begins.
    music::MusicStop();
    // Lets the silence reach the speakers before the device closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pc::SetCurrent(nullptr);
    return 0;
}

}  // namespace

// Gives 2 for a wrong command line, 1 when the song, the audio output or the WAV file fails, and 0
// otherwise.
int main(int argc, char** argv) {
    const auto options = Parse(argc, argv);
    if (!options) return Usage();
    const Options& o = *options;
    const auto module = Load(o.song);
    if (!module) {
        std::fprintf(stderr, "hscrender: cannot read %s\n", o.song.c_str());
        return 1;
    }
    // Either option turns live playing off, and both may be given: one rendering then serves the
    // two. The rate matters only to a rendering; PlayLive does not use it.
    if (o.wav.empty() && !o.regs) return PlayLive(*module, o);

    music::RenderOptions render;
    render.ticks = o.ticks;
    render.fade_at = o.fade_at;
    render.sample_rate = o.rate;
    if (o.regs)
        render.on_write = [](std::int64_t tick, std::uint8_t reg, std::uint8_t value) {
            // The tick in decimal, then register and value in hex: 0x2A written to register 0xB0
            // at tick 12 prints "12 B0 2A".
            std::printf("%lld %02X %02X\n", static_cast<long long>(tick), reg, value);
        };
    // Declared out here because render.sink keeps a pointer to the file, which must live until
    // RenderSong returns and the peak has been read.
    std::optional<hscrender::WavFile> wav;
    if (!o.wav.empty()) render.sink = &wav.emplace(o.wav, render.sample_rate);
    const music::Rendering song = music::RenderSong(*module, render);
    if (wav) {
        // A path that could not be opened shows only here, as nothing checks the stream earlier.
        if (!wav->Close()) {
            std::fprintf(stderr, "hscrender: cannot write %s\n", o.wav.c_str());
            return 1;
        }
        // With --regs standard output holds the list of writes, and this summary would end up in
        // it.
        if (!o.regs)
            std::printf("%s: %lld ticks, %.1f s, peak %d\n", o.song.c_str(),
                        static_cast<long long>(song.ticks),
                        static_cast<double>(song.frames) / song.sample_rate, wav->peak());
    }
    return 0;
}
