#pragma once
// The AdLib card's Yamaha YM3812 (OPL2): the register map, and a chip made of a packaged
// emulator core plus what such cores leave out, the two timers and the status byte.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "pc/fm_chip.h"

namespace pc {

// ---- The OPL2 register map ------------------------------------------------------------------
//
//   reg      7    6    5    4    3    2    1    0
//   01h      -    -   WSE   - test bits -
//   02h      timer 1 preset (counts up every 80 us, overflows after FFh)
//   03h      timer 2 preset (counts up every 320 us)
//   04h     RST  MT1  MT2   -    -    -   ST2  ST1   RST: reset the flags (other bits ignored)
//   08h     CSM  NTS   -    -    -    -    -    -
//   20h+op  AM   VIB  EGT  KSR  |---- MULT -----|
//   40h+op  |- KSL -|  |-------- TL (attenuation, 0 loudest) --------|
//   60h+op  |------ AR ------|  |------ DR ------|
//   80h+op  |------ SL ------|  |------ RR ------|
//   A0h+ch  |---------- F-number bits 7-0 ----------|
//   B0h+ch   -    -   KON  |--- BLOCK --|  |F-num 9-8|
//   BDh     DAM  DVB  RHY   BD   SD   TOM  CY   HH
//   C0h+ch   -    -    -    -   |-- FB ---|  CON
//   E0h+op   -    -    -    -    -    -   |- WS -|   (only while WSE is set)
//
//   status (read 388h):  7 IRQ (a flag below is set), 6 FT1, 5 FT2; bits 4-0 read as 06h
//
// Operator offsets "op" run 00h-05h, 08h-0Dh, 10h-15h; channel ch (0-8) pairs the modulator at
// kModulator[ch] with the carrier at kCarrier[ch].
namespace opl2 {

constexpr int kChannels = 9;
constexpr std::array<std::uint8_t, kChannels> kModulator = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                            0x0A, 0x10, 0x11, 0x12};
constexpr std::array<std::uint8_t, kChannels> kCarrier = {0x03, 0x04, 0x05, 0x0B, 0x0C,
                                                          0x0D, 0x13, 0x14, 0x15};

constexpr std::uint8_t kTest = 0x01;
constexpr std::uint8_t kTimer1 = 0x02;
constexpr std::uint8_t kTimer2 = 0x03;
constexpr std::uint8_t kTimerControl = 0x04;
constexpr std::uint8_t kCsmNoteSelect = 0x08;
constexpr std::uint8_t kRhythm = 0xBD;
constexpr std::uint8_t kLastRegister = 0xF5;

constexpr std::uint8_t TremoloVibratoMult(std::uint8_t op) {
    return 0x20 + op;
}
constexpr std::uint8_t KslLevel(std::uint8_t op) {
    return 0x40 + op;
}
constexpr std::uint8_t AttackDecay(std::uint8_t op) {
    return 0x60 + op;
}
constexpr std::uint8_t SustainRelease(std::uint8_t op) {
    return 0x80 + op;
}
constexpr std::uint8_t Waveform(std::uint8_t op) {
    return 0xE0 + op;
}
constexpr std::uint8_t FrequencyLow(int ch) {
    return static_cast<std::uint8_t>(0xA0 + ch);
}
constexpr std::uint8_t KeyBlockFrequency(int ch) {
    return static_cast<std::uint8_t>(0xB0 + ch);
}
constexpr std::uint8_t FeedbackConnection(int ch) {
    return static_cast<std::uint8_t>(0xC0 + ch);
}

// Register 01h.
constexpr std::uint8_t kWaveformSelectEnable = 0x20;
// Register 04h.
constexpr std::uint8_t kResetFlags = 0x80;
constexpr std::uint8_t kMaskTimer1 = 0x40;
constexpr std::uint8_t kMaskTimer2 = 0x20;
constexpr std::uint8_t kStartTimer2 = 0x02;
constexpr std::uint8_t kStartTimer1 = 0x01;
// Register 08h: the note-select bit.
constexpr std::uint8_t kNoteSelect = 0x40;
// Register 40h+op.
constexpr std::uint8_t kKslBits = 0xC0;
constexpr std::uint8_t kLevelBits = 0x3F;
constexpr std::uint8_t kQuietest = 0x3F;
// Register B0h+ch.
constexpr std::uint8_t kKeyOn = 0x20;
constexpr std::uint8_t KeyBlockValue(bool key_on, int block, int fnum) {
    return static_cast<std::uint8_t>((key_on ? kKeyOn : 0) | (block & 7) << 2 | (fnum >> 8 & 3));
}
// Register C0h+ch.
constexpr std::uint8_t kAdditive = 0x01;
// Status byte.
constexpr std::uint8_t kStatusIrq = 0x80;
constexpr std::uint8_t kStatusTimer1 = 0x40;
constexpr std::uint8_t kStatusTimer2 = 0x20;
constexpr std::uint8_t kStatusLowBits = 0x06;  // what a YM3812 shows below the flags

// The chip's own sample rate: a 3.579545 MHz crystal divided by 72.
constexpr int kNativeRate = 49716;

}  // namespace opl2

// One of the chip's two timers: a counter that starts at its preset, counts up one step at a
// time and, on passing FFh, sets its flag (unless masked) and starts again from the preset.
struct OplTimer {
    Time step;  // 80 us or 320 us
    std::uint8_t preset = 0;
    bool running = false;
    bool masked = false;
    bool flag = false;
    Time next_overflow = 0;

    Time Period() const { return (256 - preset) * step; }
    // Lets the counter run up to now, raising the flag on any overflow on the way.
    void RunUntil(Time now);
    void Start(Time now);
};

// The chip as the card's ports show it. Thread-safe: the flow and the audio thread may use it
// at the same time.
class Opl2Chip : public FmChip {
  public:
    // A chip with its sound, or its ports alone (the timers and the status byte) for a host
    // whose sound is made from the writes elsewhere; such a chip renders nothing.
    enum class Part { kWhole, kPortsOnly };

    explicit Opl2Chip(int sample_rate = opl2::kNativeRate, Part part = Part::kWhole);
    ~Opl2Chip() override;

    void WritePort(std::uint16_t port, std::uint8_t value, Time now) override;
    std::uint8_t ReadPort(std::uint16_t port, Time now) override;

    // The next frames of sound, two 16-bit samples (left, right) a frame.
    void Render(std::int16_t* stereo, int frames);
    int sample_rate() const { return sample_rate_; }

  private:
    void WriteRegister(std::uint8_t reg, std::uint8_t value, Time now);
    void WriteTimerControl(std::uint8_t value, Time now);
    void SendWaveform(std::uint8_t op_register);
    std::uint8_t Status(Time now);

    struct Core;  // the emulator core, in OPL2 mode

    std::mutex mutex_;
    int sample_rate_;
    std::unique_ptr<Core> core_;  // none for the ports alone
    std::uint8_t address_ = 0;
    std::array<std::uint8_t, 256> registers_{};
    OplTimer timer1_{80'000};
    OplTimer timer2_{320'000};
    int quiet_frames_ = 0;  // frames of silence rendered since the last write
};

}  // namespace pc
