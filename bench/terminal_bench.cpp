// What the terminal host costs: bytes on the line per frame, and the processor while it waits.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "coder_run.h"
#include "pc/machine.h"
#include "pc/terminal/screen_writer.h"
#include "pc/terminal/terminal_host.h"

namespace {

using namespace pc::line;
using namespace pc::terminal;

// User and system time of the whole process, so threads other than the caller's are counted too.
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Bytes sent for a frame in which one cell changed.
void BM_TerminalBytesOneChangedCell(benchmark::State& state) {
    pc::Machine m;
    ScreenWriter writer(static_cast<ColourMode>(state.range(0)));
    std::string out;
    // The first frame has no predecessor to differ from, so it is sent before the loop and its
    // bytes are left out of the count.
    writer.Frame(PictureOf(m), out);
    std::size_t bytes = 0;
    int i = 0;
    for (auto _ : state) {
        // The character is followed by its attribute. Since i moves on between the two lines, the
        // first pass writes 'A' with 11h and the second 'B' with 12h; both bytes differ from one
        // pass to the next.
        m.page[pc::CellOffset(40, 12)] = static_cast<std::uint8_t>('A' + i++ % 26);
        m.page[pc::CellOffset(40, 12) + 1] = static_cast<std::uint8_t>(0x10 + i % 7);
        out.clear();
        writer.Frame(PictureOf(m), out);
        bytes += out.size();
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
}
BENCHMARK(BM_TerminalBytesOneChangedCell)
    ->Arg(static_cast<int>(ColourMode::kTrueColour))
    ->Arg(static_cast<int>(ColourMode::k256));

// Bytes sent for a frame in which the colour of every cell changed (a fade step, a flash), on
// a page of varied colours.
void BM_TerminalBytesFullScreenColourChange(benchmark::State& state) {
    pc::Machine m;
    // The glyph changes with every cell and the attribute with every seventh: cells 0 to 6 have
    // attribute 0, cells 7 to 13 have 1. The remainder keeps attributes below 80h.
    for (int i = 0; i < pc::kCells; ++i) {
        m.page[2 * i] = static_cast<std::uint8_t>(0xB0 + i % 4);
        m.page[2 * i + 1] = static_cast<std::uint8_t>((i / 7) % 128);
    }
    ScreenWriter writer(static_cast<ColourMode>(state.range(0)));
    std::string out;
    writer.Frame(PictureOf(m), out);
    std::size_t bytes = 0;
    int step = 0;
    for (auto _ : state) {
        // Every entry of the text colours one step darker or back.
        ++step;
        // Works from the default table, not from the current DAC, so the dimming never adds up. A
        // component of 63 becomes 47 on odd steps and 63 again on even ones.
        for (std::uint8_t entry : pc::kTextColourEntry) {
            const pc::Rgb6 base = pc::DefaultColourTable()[entry];
            auto dim = [&](std::uint8_t v) {
                return static_cast<std::uint8_t>(step % 2 ? v * 3 / 4 : v);
            };
            m.dac[entry] = {dim(base.red), dim(base.green), dim(base.blue)};
        }
        // Three quarters of black is still black, so entry 0 gets a little red on odd steps to
        // make it change as well. It is set after the loop so that this value stands.
        m.dac[0] = {static_cast<std::uint8_t>(step % 2 ? 8 : 0), 0, 0};
        out.clear();
        writer.Frame(PictureOf(m), out);
        bytes += out.size();
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / state.iterations();
}
BENCHMARK(BM_TerminalBytesFullScreenColourChange)
    ->Arg(static_cast<int>(ColourMode::kTrueColour))
    ->Arg(static_cast<int>(ColourMode::k256));

// Bytes of a coder's whole run, split by what they do: colours (SGR), cursor moves, erases,
// modes and brackets, and the glyphs themselves.
void BM_TerminalBytesWholeRun(benchmark::State& state) {
    const auto mode = static_cast<ColourMode>(state.range(0));
    // Converted ahead of the loop, so that the timing covers the writer and the byte count alone.
    std::vector<pc::line::Picture> pictures;
    for (const pc::headless::Frame& f : testing_support::TheCoderRun().frames)
        pictures.push_back(testing_support::PictureOfFrame(f));
    std::size_t bytes = 0, colours = 0, moves = 0, erases = 0, modes = 0, frames = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the counters describe one run however often the benchmark
        // repeats it.
        bytes = colours = moves = erases = modes = frames = 0;
        // A new writer for each pass makes the first picture cost the same every time, instead of
        // being compared with the last picture of the pass before.
        ScreenWriter writer(mode);
        std::string out;
        for (const auto& picture : pictures) {
            out.clear();
            writer.Frame(picture, out);
            // A picture that needs no bytes does not count as a frame.
            if (out.empty()) continue;
            ++frames;
            bytes += out.size();
            for (std::size_t i = 0; i < out.size();) {
                if (out[i] != '\x1b') {
                    // The cast matters where char is signed: bytes from 80h up, as in UTF-8
                    // glyphs, would be negative and pass for control characters.
                    if (static_cast<unsigned char>(out[i]) < 0x20) ++moves;  // CR, LF, BS
                    ++i;
                    continue;
                }
                // Skips ESC and the bracket, which itself lies in the range of final bytes and
                // would end the search at once. In ESC[31m the scan starts at '3' and stops at
                // 'm', giving a length of 5. Each sequence must be complete within one frame's
                // output.
                std::size_t end = i + 2;
                while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
                const std::size_t length = end + 1 - i;
                // The question mark is tested before the final byte, so ESC[?25l adds its 6 bytes
                // to modes. A clear with 'J' goes there too, and a final byte not named here
                // counts as a move.
                const char final = out[end];
                (out[i + 2] == '?' ? modes
                 : final == 'm'    ? colours
                 : final == 'X'    ? erases
                 : final == 'J'    ? modes
                                   : moves) += length;
                i = end + 1;
            }
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["colour_bytes"] = static_cast<double>(colours);
    state.counters["move_bytes"] = static_cast<double>(moves);
    state.counters["erase_bytes"] = static_cast<double>(erases);
    state.counters["mode_bytes"] = static_cast<double>(modes);
    // Glyph bytes are not counted in the scan; they are what remains after the other four groups.
    state.counters["glyph_bytes"] = static_cast<double>(bytes - colours - moves - erases - modes);
}
BENCHMARK(BM_TerminalBytesWholeRun)
    ->Arg(static_cast<int>(ColourMode::kTrueColour))
    ->Arg(static_cast<int>(ColourMode::k256))
    ->Unit(benchmark::kMillisecond);

// Share of one core the host uses over a second of waiting: for a key, and in a delay with the
// picture still.
void BM_TerminalIdleCpu(benchmark::State& state) {
    // Argument 0 measures the wait for a key, argument 1 the plain delay.
    const bool for_key = state.range(0) == 0;
    int keys[2], screen[2];
    if (pipe(keys) != 0 || pipe2(screen, O_NONBLOCK) != 0) {
        state.SkipWithError("no pipes");
        return;
    }
    pc::Machine m;
    HostOptions options;
    options.in_fd = keys[0];
    // Output is thrown away, so no terminal's drawing speed enters the figure.
    options.out_fd = open("/dev/null", O_WRONLY | O_NONBLOCK);
    TerminalHost host(m, options);
    host.WaitUntil(host.Now() + pc::Millis(20));  // the first frame is out of the way
    double share = 0;
    for (auto _ : state) {
        std::thread typist;
        if (for_key) {
            // The byte written to the pipe after a second is the key that ends WaitForKey. Until
            // then this thread sleeps and adds next to nothing to the processor time.
            typist = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                [[maybe_unused]] auto n = write(keys[1], "k", 1);
            });
        }
        const double cpu = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (for_key)
            host.WaitForKey();
        else
            host.WaitUntil(host.Now() + pc::Millis(1000));
        // Measured, not taken as one second, since either wait may run a little over.
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (ProcessCpuSeconds() - cpu) / wall;
        // In the delay case no thread was started, and join may only be called on one that was.
        if (typist.joinable()) typist.join();
        // Drops the key that was typed, so that it cannot end a later wait at once.
        m.keyboard.Reset();
    }
    state.counters["cpu_percent_of_a_core"] = share * 100;
    for (int fd : {keys[0], keys[1], screen[0], screen[1], options.out_fd}) close(fd);
}
BENCHMARK(BM_TerminalIdleCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
