/*
 * Drives the emulated chip through its two AdLib ports and checks what comes back: the status byte
 * and the rendered samples. Time is passed in with each port call, so the timer tests pick their
 * instants freely and can look one unit before an overflow as well as at it. The sound tests set
 * registers on a fresh chip, then compare or sum the samples, two per frame. A register write
 * takes two port writes, address first, because the data port acts on the register last selected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/opl2_chip.h"

namespace {

using pc::Time;
constexpr Time kMicro = 1000;

struct Chip {
    pc::Opl2Chip chip;
    void Set(std::uint8_t reg, std::uint8_t value, Time now = 0) {
        chip.WritePort(pc::kPortAdlibAddress, reg, now);
        chip.WritePort(pc::kPortAdlibData, value, now);
    }
    std::uint8_t Status(Time now) { return chip.ReadPort(pc::kPortAdlibAddress, now); }
    // The top three bits: 80h for an unmasked overflow of either timer, 40h for timer 1, 20h for
    // timer 2. Timer 1 alone therefore reads C0h and timer 2 alone A0h.
    std::uint8_t Flags(Time now) { return Status(now) & 0xE0; }
};

TEST(Opl2Chip, TimersRunOutAfterTheirStepsFromThePreset) {
    struct Case {
        std::string name;
        std::uint8_t reg, preset, control;
        Time at;
        std::uint8_t flags;
    };
    // A timer counts up from its preset and overflows after 256 minus preset steps, of 80
    // microseconds for timer 1 and 320 for timer 2: F0h on timer 2 gives 16 steps, 5,120
    // microseconds. In the control byte bits 0 and 1 start timers 1 and 2, bits 6 and 5 mask them,
    // and bit 7 resets the flags and makes the rest of that write count for nothing.
    const Case cases[] = {
        {"timer 1, one step: not yet", 0x02, 0xFF, 0x21, 79 * kMicro, 0x00},
        {"timer 1, one step", 0x02, 0xFF, 0x21, 80 * kMicro, 0xC0},
        {"timer 1 from 00h", 0x02, 0x00, 0x21, 256 * 80 * kMicro - 1, 0x00},
        {"timer 1 from 00h runs out", 0x02, 0x00, 0x21, 256 * 80 * kMicro, 0xC0},
        {"timer 1, 85 ms", 0x02, 0xFF, 0x21, 85'000 * kMicro, 0xC0},
        {"timer 2, one step: not yet", 0x03, 0xFF, 0x42, 319 * kMicro, 0x00},
        {"timer 2, one step", 0x03, 0xFF, 0x42, 320 * kMicro, 0xA0},
        {"timer 2 from F0h", 0x03, 0xF0, 0x42, 16 * 320 * kMicro, 0xA0},
        {"timer 1 masked", 0x02, 0xFF, 0x41, 85'000 * kMicro, 0x00},
        {"timer 2 masked", 0x03, 0xFF, 0x22, 85'000 * kMicro, 0x00},
        {"not started", 0x02, 0xFF, 0x00, 85'000 * kMicro, 0x00},
        {"both started, only timer 1 preset runs out early", 0x02, 0xFF, 0x03, 100 * kMicro, 0xC0},
        {"the reset bit ignores the start bits", 0x02, 0xFF, 0xE1, 85'000 * kMicro, 0x00},
    };
    for (const Case& c : cases) {
        Chip chip;
        // A start away from time 0 shows that the count begins with the control write.
        const Time start = 5'000 * kMicro;
        chip.Set(c.reg, c.preset, start);
        chip.Set(0x04, c.control, start);
        EXPECT_EQ(chip.Flags(start + c.at), c.flags) << c.name;
    }
}

TEST(Opl2Chip, FlagsStayUntilResetAndTheStatusShowsTheChipsLowBits) {
    Chip chip;
    EXPECT_EQ(chip.Status(0), 0x06);
    EXPECT_EQ(chip.chip.ReadPort(pc::kPortAdlibData, 0), 0xFF);
    chip.Set(0x02, 0xFF, 0);
    chip.Set(0x04, 0x21, 0);
    EXPECT_EQ(chip.Status(1'000 * kMicro), 0xC6);
    chip.Set(0x04, 0x60, 1'000 * kMicro);  // stop and mask: the flag stays
    EXPECT_EQ(chip.Flags(2'000 * kMicro), 0xC0);
    chip.Set(0x04, 0x80, 2'000 * kMicro);
    EXPECT_EQ(chip.Flags(2'000 * kMicro), 0x00);
    EXPECT_EQ(chip.Flags(90'000 * kMicro), 0x00) << "stopped";

    // Running on, the timer flags again after a reset; a new preset counts from the next
    // overflow.
    chip.Set(0x02, 0xFF, 0);
    // In microseconds: started at 100,000 with preset FFh, the timer overflows at 100,080. The
    // reset at 100,100 clears that flag but leaves the timer running, and preset 00h is taken up
    // only at the overflow at 100,160, so the next one comes 20,480 later, at 120,640.
    chip.Set(0x04, 0x21, 100'000 * kMicro);
    chip.Set(0x04, 0x80, 100'100 * kMicro);
    chip.Set(0x02, 0x00, 100'100 * kMicro);
    EXPECT_EQ(chip.Flags(100'159 * kMicro), 0x00);
    EXPECT_EQ(chip.Flags(100'160 * kMicro), 0xC0) << "the overflow already under way";
    chip.Set(0x04, 0x80, 100'160 * kMicro);
    EXPECT_EQ(chip.Flags(100'160 * kMicro + 256 * 80 * kMicro - 1), 0x00);
    EXPECT_EQ(chip.Flags(100'160 * kMicro + 256 * 80 * kMicro), 0xC0);
}

// The sound of a note on one carrier, with the given waveform settings, after a rest.
std::vector<std::int16_t> Note(std::uint8_t wse, std::uint8_t waveform, bool wse_after = false,
                               int rest_frames = 0) {
    pc::Opl2Chip chip(44'100);
    std::vector<std::int16_t> rest(2 * 1024);
    for (int done = 0; done < rest_frames; done += 1024) chip.Render(rest.data(), 1024);
    auto set = [&](std::uint8_t reg, std::uint8_t value) {
        chip.WritePort(pc::kPortAdlibAddress, reg, 0);
        chip.WritePort(pc::kPortAdlibData, value, 0);
    };
    if (!wse_after) set(0x01, wse);
    set(0x20, 0x01);  // modulator of channel 0, multiplier 1
    set(0x23, 0x01);  // carrier
    set(0x40, 0x3F);  // modulator silent: the carrier's own wave is heard
    set(0x43, 0x00);
    set(0x60, 0xF0);
    set(0x63, 0xF0);
    set(0x80, 0x00);
    set(0x83, 0x00);
    set(0xE3, waveform);
    set(0xC0, 0x00);
    if (wse_after) set(0x01, wse);
    set(0xA0, 0x41);
    set(0xB0, 0x32);  // key on, block 4
    std::vector<std::int16_t> samples(2 * 4410);
    chip.Render(samples.data(), 4410);
    return samples;
}

TEST(Opl2Chip, WaveformsNeedTheSelectEnableBit) {
    const auto sine = Note(0x20, 0);
    double energy = 0;
    for (std::int16_t s : sine) energy += std::abs(s);
    EXPECT_GT(energy, 1e6) << "a note sounds";
    EXPECT_NE(Note(0x20, 1), sine) << "a half sine";
    EXPECT_EQ(Note(0x00, 1), Note(0x00, 0)) << "without WSE every waveform is a sine";
    EXPECT_NE(Note(0x20, 1, true), Note(0x20, 0, true))
        << "setting WSE later lets the waveform written before through";
}

TEST(Opl2Chip, ANoteAfterALongSilenceSounds) {
    // A silent chip stops running its core; the first write must wake it.
    const auto after_rest = Note(0x20, 0, false, 3 * 44'100);
    double energy = 0;
    for (std::int16_t s : after_rest) energy += std::abs(s);
    EXPECT_GT(energy, 1e6);
}

TEST(Opl2Chip, SilentUntilANoteIsKeyedOn) {
    pc::Opl2Chip chip;
    // Filled with 1 so that the zeros found below must come from Render and not from the buffer's
    // start value.
    std::vector<std::int16_t> samples(2 * 1000, 1);
    chip.Render(samples.data(), 1000);
    for (std::int16_t s : samples) ASSERT_EQ(s, 0);
}

}  // namespace
