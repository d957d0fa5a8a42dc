#pragma once
// A stand-in PC on the headless host, made current for the test.
#include <string>
#include <vector>

#include "app/form_file.h"
#include "app/startup.h"
#include "music/music.h"
#include "pc/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/opl2_chip.h"
#include "screen/console.h"
#include "screen/palette.h"

namespace testing_support {

constexpr bool kNoAdLib = false;

struct Harness {
    pc::Opl2Chip chip;  // the AdLib card, unless a test runs without one
    pc::Machine machine;
    pc::headless::HeadlessHost host{machine};

    // Each test's machine starts on the program's process-wide state as a run starts it, whatever
    // the test before it left, and a test leaves it so.
    explicit Harness(bool with_adlib = true) {
        app::ResetProgramState();
        if (with_adlib) machine.fm = &chip;
        host.on_timer_tick = [](std::int64_t) { music::MusicTimerTick(); };
        pc::SetCurrent(&machine);
        screen::ConsoleStartUp();
    }
    ~Harness() {
        music::MusicStop();
        app::ResetProgramState();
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
