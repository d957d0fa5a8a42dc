#pragma once
// A stand-in PC on the headless host, made current for the test.
#include <string>
#include <vector>

#include "app/startup.h"
#include "music/music.h"
#include "pc/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/opl2_chip.h"
#include "screen/console.h"

namespace testing_support {

// Scan codes of the keys the tests press.
constexpr std::uint16_t kEnter = pc::KeyWord(0x0D, 0x1C);
constexpr std::uint16_t kEsc = pc::KeyWord(0x1B, 0x01);
constexpr std::uint16_t kSpace = pc::KeyWord(0x20, 0x39);
constexpr std::uint16_t kBackspace = pc::KeyWord(0x08, 0x0E);
constexpr std::uint16_t kUp = pc::KeyWord(0, 0x48);
constexpr std::uint16_t kDown = pc::KeyWord(0, 0x50);
constexpr std::uint16_t kLeft = pc::KeyWord(0, 0x4B);
constexpr std::uint16_t kRight = pc::KeyWord(0, 0x4D);
constexpr std::uint16_t kHome = pc::KeyWord(0, 0x47);
constexpr std::uint16_t kEnd = pc::KeyWord(0, 0x4F);
constexpr std::uint16_t kF1 = pc::KeyWord(0, 0x3B);
constexpr std::uint16_t kPgUp = pc::KeyWord(0, 0x49);

constexpr bool kNoAdLib = false;

struct Harness {
    pc::Opl2Chip chip;  // the AdLib card, unless a test runs without one
    pc::Machine machine;
    pc::HeadlessHost host{machine};

    explicit Harness(bool with_adlib = true) {
        if (with_adlib) machine.fm = &chip;
        host.on_timer_tick = [](std::int64_t) { music::MusicTimerTick(); };
        pc::SetCurrent(&machine);
        screen::ConsoleStartUp();
    }
    ~Harness() {
        music::MusicStop();
        pc::SetCurrent(nullptr);
    }

    // The characters of row y (from 1), columns from..to (from 1).
    std::string Text(int y, int from = 1, int to = pc::kColumns) const {
        std::string s;
        for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(Char(x, y)));
        return s;
    }
    std::uint8_t Char(int x, int y) const { return machine.page[pc::CellOffset(x, y)]; }
    std::uint8_t Attr(int x, int y) const { return machine.page[pc::CellOffset(x, y) + 1]; }

    int Run(std::vector<std::string> args = {}) {
        const int code = app::RunProgram(std::move(args));
        host.RecordFinalFrame();
        return code;
    }
};

}  // namespace testing_support
