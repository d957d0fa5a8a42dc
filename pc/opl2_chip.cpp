/*
 * Splits register writes between an emulator core, which makes the sound, and two timers kept
 * here. The timers have no clock of their own: writes to their registers and status reads first
 * bring them up to the caller's time. Port accesses and Render take the same mutex, and the
 * private register methods rely on their caller holding it. A ports-only chip has no core, but
 * still keeps its registers and timers.
 */
#include "pc/opl2_chip.h"

extern "C" {
#include <adplug/nukedopl.h>
}

#include <algorithm>

#include "pc/machine.h"

namespace pc {

struct Opl2Chip::Core {
    opl3_chip chip{};
};

void OplTimer::RunUntil(Time now) {
    if (!running || now < next_overflow) return;
    // Counts all overflows missed since the last call. With a period of 80 us, one due at 80 us
    // and now at 250 us, it gives 1 + 170 / 80 = 3, and the next is due at 320 us.
    const Time overflows = 1 + (now - next_overflow) / Period();
    if (!masked) flag = true;
    next_overflow += overflows * Period();
}

void OplTimer::Start(Time now) {
    running = true;
    // Preset 0 means 256 steps, so timer 1 first overflows after 20.48 ms.
    next_overflow = now + Period();
}

Opl2Chip::Opl2Chip(int sample_rate, Part part) : sample_rate_(sample_rate) {
    if (part == Part::kPortsOnly) return;
    core_ = std::make_unique<Core>();
    OPL3_Reset(&core_->chip, static_cast<Bit32u>(sample_rate));
}

Opl2Chip::~Opl2Chip() = default;

void Opl2Chip::WritePort(std::uint16_t port, std::uint8_t value, Time now) {
    std::lock_guard lock(mutex_);
    if (port == kPortAdlibAddress)
        address_ = value;
    else if (port == kPortAdlibData)
        WriteRegister(address_, value, now);
}

std::uint8_t Opl2Chip::ReadPort(std::uint16_t port, Time now) {
    std::lock_guard lock(mutex_);
    return port == kPortAdlibAddress ? Status(now) : 0xFF;
}

void Opl2Chip::Render(std::int16_t* stereo, int frames) {
    std::lock_guard lock(mutex_);
    // A chip that has stayed silent for a second since its last write stays silent until the
    // next one, so the core need not run: the audio thread is nearly idle without music.
    if (!core_ || quiet_frames_ >= sample_rate_) {
        std::fill_n(stereo, 2 * frames, std::int16_t{0});
        return;
    }
    OPL3_GenerateStream(&core_->chip, stereo, static_cast<Bit32u>(frames));
    constexpr std::int16_t kQuiet = 16;  // below -66 dB: the core's resting offset
    const bool quiet = std::all_of(stereo, stereo + 2 * frames,
                                   [](std::int16_t s) { return s >= -kQuiet && s <= kQuiet; });
    // One louder sample restarts the count. It stops growing once it reaches a second, since
    // Render then returns early.
    quiet_frames_ = quiet ? quiet_frames_ + frames : 0;
}

void Opl2Chip::WriteRegister(std::uint8_t reg, std::uint8_t value, Time now) {
    quiet_frames_ = 0;
    // The old value tells whether the waveform-select bit changed; only then are the waveform
    // registers sent again.
    const std::uint8_t before = registers_[reg];
    registers_[reg] = value;
    switch (reg) {
        case opl2::kTest:
            // The core always lets the waveforms through; the real chip only while WSE is set.
            if (core_ && (before ^ value) & opl2::kWaveformSelectEnable)
                for (int r = opl2::Waveform(0); r <= opl2::kLastRegister; ++r)
                    SendWaveform(static_cast<std::uint8_t>(r));
            return;
        case opl2::kTimer1:
            // Overflows up to now are counted with the old preset. The one already due keeps its
            // time, and the new preset sets the periods after it.
            timer1_.RunUntil(now);
            timer1_.preset = value;
            return;
        case opl2::kTimer2:
            timer2_.RunUntil(now);
            timer2_.preset = value;
            return;
        case opl2::kTimerControl:
            WriteTimerControl(value, now);
            return;
        default:
            break;
    }
    if (!core_) return;
    if (reg >= opl2::Waveform(0))
        SendWaveform(reg);
    else
        OPL3_WriteRegBuffered(&core_->chip, reg, value);
}

void Opl2Chip::SendWaveform(std::uint8_t reg) {
    const bool enabled = registers_[opl2::kTest] & opl2::kWaveformSelectEnable;
    // The core gets waveform 0 while the bit is clear, but registers_ keeps the written value, so
    // setting the bit later brings it back.
    OPL3_WriteRegBuffered(&core_->chip, reg, enabled ? registers_[reg] : 0);
}

void Opl2Chip::WriteTimerControl(std::uint8_t value, Time now) {
    timer1_.RunUntil(now);
    timer2_.RunUntil(now);
    if (value & opl2::kResetFlags) {
        timer1_.flag = timer2_.flag = false;
        // A reset leaves masks and running timers as they were.
        return;
    }
    timer1_.masked = value & opl2::kMaskTimer1;
    timer2_.masked = value & opl2::kMaskTimer2;
    auto set_running = [now](OplTimer& timer, bool start) {
        // Writing the start bit again to a running timer doesn't restart its period.
        if (start && !timer.running) timer.Start(now);
        if (!start) timer.running = false;
    };
    set_running(timer1_, value & opl2::kStartTimer1);
    set_running(timer2_, value & opl2::kStartTimer2);
}

std::uint8_t Opl2Chip::Status(Time now) {
    timer1_.RunUntil(now);
    timer2_.RunUntil(now);
    std::uint8_t status = opl2::kStatusLowBits;
    if (timer1_.flag) status |= opl2::kStatusTimer1;
    if (timer2_.flag) status |= opl2::kStatusTimer2;
    // Timer 1's flag alone reads as 06h + 40h + 80h = C6h.
    if (timer1_.flag || timer2_.flag) status |= opl2::kStatusIrq;
    return status;
}

}  // namespace pc
