// What the window costs: drawing a frame, showing it in the window, and the processor while
// the window waits for a key. The window benchmarks need a display (bench/run.sh gives them one
// on Xvfb, where it also measures the real program's window) and are skipped without one.
#include <SDL.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "assets/assets.h"
#include "pc/machine.h"
#include "pc/vga_raster.h"
#include "pc/window/picture_scaler.h"
#include "pc/window/window_host.h"

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The menu picture in the custom font: every cell drawn, most of them in several colours.
void ShowMenu(pc::Machine& m) {
    const auto menu = assets::MenuScreen();
    std::copy_n(menu.begin(), std::min(menu.size(), m.page.size()), m.page.begin());
    const auto font = assets::CustomFont();
    std::copy_n(font.begin(), std::min(font.size(), m.font.size()), m.font.begin());
}

void BM_RasteriseFrame(benchmark::State& state) {
    pc::Machine m;
    ShowMenu(m);
    const pc::VideoState video = pc::VideoStateOf(m);
    pc::FramePixels pixels(pc::kPictureBytes);
    std::int64_t frame = 0;
    for (auto _ : state) {
        pc::Rasterise(video, frame++, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RasteriseFrame)->Unit(benchmark::kMicrosecond);

// The same into 32-bit pixels, as the window draws them.
void BM_RasteriseFrame32(benchmark::State& state) {
    pc::Machine m;
    ShowMenu(m);
    const pc::VideoState video = pc::VideoStateOf(m);
    pc::FramePixels32 pixels(pc::kPictureDots);
    std::int64_t frame = 0;
    for (auto _ : state) {
        pc::RasteriseCells(video, frame++, pc::kWholePage, {16, 8, 0}, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RasteriseFrame32)->Unit(benchmark::kMicrosecond);

std::unique_ptr<pc::window::WindowHost> OpenWindow(benchmark::State& state, pc::Machine& m) {
    try {
        return std::make_unique<pc::window::WindowHost>(m);
    } catch (const std::runtime_error& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

// A frame from the machine to the screen (drawn, handed to the display, presented) in the
// window at its first size and at 1440x1080: with one changed cell, and with the whole picture
// changed (a step of a fade).
void BM_WindowShowFrame(benchmark::State& state) {
    pc::Machine m;
    ShowMenu(m);
    auto host = OpenWindow(state, m);
    if (!host) return;
    host->Resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const bool fade = state.range(2);
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (fade)
            m.dac[pc::kTextColourEntry[1]].blue = static_cast<std::uint8_t>(frame % 64);
        else
            m.page[pc::CellOffset(40, 12)] = static_cast<std::uint8_t>('A' + frame % 26);
        host->ShowFrame(frame++);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowShowFrame)
    ->ArgNames({"w", "h", "whole"})
    ->Args({720, 540, 0})
    ->Args({1440, 1080, 0})
    ->Args({720, 540, 1})
    ->Args({1440, 1080, 1})
    ->Unit(benchmark::kMicrosecond);

// A step of a fade of the menu, as the program fades (the first 64 colours scaled to a level,
// down to black and up again), from the machine to the screen in the window at its first size
// and at 1440x1080.
void BM_WindowFadeStep(benchmark::State& state) {
    pc::Machine m;
    ShowMenu(m);
    const pc::ColourTable full = m.dac;
    auto host = OpenWindow(state, m);
    if (!host) return;
    host->Resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::int64_t frame = 0;
    for (auto _ : state) {
        const int step = static_cast<int>(frame % 128);
        const int level = step < 64 ? 63 - step : step - 64;
        for (int i = 0; i < 64; ++i)
            m.dac[i] = {static_cast<std::uint8_t>(full[i].red * level / 63),
                        static_cast<std::uint8_t>(full[i].green * level / 63),
                        static_cast<std::uint8_t>(full[i].blue * level / 63)};
        host->ShowFrame(frame++);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowFadeStep)
    ->ArgNames({"w", "h"})
    ->Args({720, 540})
    ->Args({1440, 1080})
    ->Unit(benchmark::kMicrosecond);

// The processor's scaling of the whole picture into the window's pixels, at 4:3.
void BM_ScaleWholePicture(benchmark::State& state) {
    const pc::window::Rect place{0, 0, static_cast<int>(state.range(0)),
                                 static_cast<int>(state.range(1))};
    pc::window::ScaledRows rows(pc::window::ScaleFor(place));
    const pc::FramePixels32 picture(pc::kPictureDots, 0x555555);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(place.w) * place.h);
    for (auto _ : state) {
        rows.Take(picture, {0, 0, pc::kScreenWidth, pc::kScreenHeight});
        rows.Draw(picture, place, out.data(), place.w);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScaleWholePicture)
    ->ArgNames({"w", "h"})
    ->Args({720, 540})
    ->Args({1440, 1080})
    ->Unit(benchmark::kMicrosecond);

// Share of one core the window uses while it waits two seconds for a key: with the picture
// still (the cursor hidden, as the program keeps it), and with the cursor blinking.
void BM_WindowWaitForKeyCpu(benchmark::State& state) {
    pc::Machine m;
    ShowMenu(m);
    if (state.range(0) == 0) m.bios.SetWord(pc::BiosData::kCursorShape, 0x2607);
    auto host = OpenWindow(state, m);
    if (!host) return;
    host->WaitUntil(host->Now() + pc::Millis(200));  // the window is up and drawn
    double share = 0;
    for (auto _ : state) {
        std::thread typist([] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_RETURN;
            SDL_PushEvent(&key);
        });
        const double cpu = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        host->WaitForKey();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (ProcessCpuSeconds() - cpu) / wall;
        typist.join();
        m.keyboard.Reset();
    }
    state.counters["cpu_percent_of_a_core"] = share * 100;
}
BENCHMARK(BM_WindowWaitForKeyCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
