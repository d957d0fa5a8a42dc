#include "music/adlib.h"

#include <mutex>

#include "music/music.h"
#include "pc/machine.h"
#include "pc/opl2_chip.h"
#include "screen/console.h"

namespace music {

namespace {

namespace opl2 = pc::opl2;

constexpr unsigned kAddressWait = 3;  // ms after a write to the address port
constexpr unsigned kDataWait = 23;    // ms after a write to the data port
constexpr unsigned kTimerWait = 85;   // ms for timer 1 to run out, many times over
constexpr std::uint8_t kFlags = opl2::kStatusIrq | opl2::kStatusTimer1 | opl2::kStatusTimer2;
constexpr std::uint8_t kTimer1Expired = opl2::kStatusIrq | opl2::kStatusTimer1;

void SelectRegister(std::uint8_t reg) {
    screen::PortOut(pc::kPortAdlibAddress, reg);
    screen::ConsoleDelay(kAddressWait);
}

void WriteData(std::uint8_t value, unsigned wait) {
    screen::PortOut(pc::kPortAdlibData, value);
    if (wait) screen::ConsoleDelay(wait);
}

void WriteRegister(std::uint8_t reg, std::uint8_t value, unsigned wait = kDataWait) {
    SelectRegister(reg);
    WriteData(value, wait);
}

std::uint8_t Status() {
    return screen::PortIn(pc::kPortAdlibAddress);
}

}  // namespace

bool DetectAdLib() {
    // No tick may write to the card between a register's selection and its data.
    std::lock_guard lock(MusicLock());
    WriteRegister(opl2::kTimerControl, opl2::kMaskTimer1 | opl2::kMaskTimer2);
    WriteRegister(opl2::kTimerControl, opl2::kResetFlags);
    const std::uint8_t first = Status();
    WriteRegister(opl2::kTimer1, 0xFF);
    WriteRegister(opl2::kTimerControl, opl2::kMaskTimer2 | opl2::kStartTimer1, kTimerWait);
    const std::uint8_t second = Status();
    WriteRegister(opl2::kTimerControl, opl2::kMaskTimer1 | opl2::kMaskTimer2);
    WriteRegister(opl2::kTimerControl, opl2::kResetFlags, 0);
    return (first & kFlags) == 0 && (second & kFlags) == kTimer1Expired;
}

}  // namespace music
