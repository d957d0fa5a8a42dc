#pragma once
// What the scenario tests of the run's phases share: the exact length of a fade, the frame on
// show at a moment, whether the colour table was ever reached, an AdLib card that keeps a log
// of what the music service wrote to it, and the lines the exit writes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/fm_chip.h"
#include "pc/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/opl2_chip.h"

namespace testing_support {

// Where a fade (64 steps: the next retrace, then `delay` ms) ends when it starts at `start`.
inline pc::Time FadeEnd(pc::Time start, int delay) {
    for (int step = 0; step < 64; ++step) start = pc::NextRetraceAfter(start) + pc::Millis(delay);
    return start;
}

// The picture on show at t: the last frame recorded at or before it.
inline const pc::headless::Frame& FrameAt(const pc::headless::HeadlessHost& host, pc::Time t) {
    const pc::headless::Frame* shown = &host.frames().front();
    for (const pc::headless::Frame& f : host.frames())
        if (f.at <= t) shown = &f;
    return *shown;
}

// Every colour-table access moves the DAC's index registers on, so registers still at their
// power-on values mean nothing ever read or wrote the table.
inline bool DacNeverReached(const pc::Machine& m) {
    return m.dac_write_index == 0 && m.dac_write_component == 0 && m.dac_read_index == 0 &&
           m.dac_read_component == 0;
}

inline bool SameRows(const pc::TextPage& page, std::span<const std::uint8_t> image) {
    return std::equal(image.begin(), image.end(), page.begin());
}

// The card, with a log of every register write.
class LoggingChip : public pc::FmChip {
  public:
    struct Write {
        pc::Time at;
        std::uint8_t reg, value;
    };
    void WritePort(std::uint16_t port, std::uint8_t value, pc::Time now) override {
        if (port == pc::kPortAdlibAddress) address_ = value;
        if (port == pc::kPortAdlibData) writes.push_back({now, address_, value});
        chip_.WritePort(port, value, now);
    }
    std::uint8_t ReadPort(std::uint16_t port, pc::Time now) override {
        return chip_.ReadPort(port, now);
    }
    // Times of the writes of value to reg; a song starts with waveform selection on (01h := 20h).
    std::vector<pc::Time> TimesOf(std::uint8_t reg, std::uint8_t value) const {
        std::vector<pc::Time> at;
        for (const Write& w : writes)
            if (w.reg == reg && w.value == value) at.push_back(w.at);
        return at;
    }
    std::vector<Write> writes;

  private:
    pc::Opl2Chip chip_;
    std::uint8_t address_ = 0;
};

// The credits, the reminder naming a kept form, and the exit's last line.
inline const std::string kCredits[] = {
    " \xFE Thanx for Using RAVIVOZU;",
    " \xFE 100% Hand-Coded by Silent_Lantern [QRB];",
    " \xFE ANSI Made by Brimox [QRB];",
    " \xFE Quorbel ASCII Logo Made by Dusk Reel [VeLD];",
    " \xFE [Press Enter] Prompt made by GlintMarrow [KaLYPo]",
};
inline std::string ReminderLine(const std::string& form_name) {
    return " \xFE Don't forget to send your form (" + form_name + ") w/ your sample work...";
}
inline const std::string kLastLine = " \xFE Quitting ya' back to DOS. ";

}  // namespace testing_support
