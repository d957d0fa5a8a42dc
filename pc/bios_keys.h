#pragma once
// Keys as the BIOS keyboard service (INT 16h AH=00h) delivers them: a word of scan code (high
// byte) and character (low byte); extended keys have character 0. Every host turns its input
// into these words, so the program sees the same keys from a terminal, a window or a script.
#include <cstdint>

#include "pc/machine.h"

namespace pc::keys {

// Scan codes of the extended keys.
enum Scan : std::uint8_t {
    kScanF1 = 0x3B,
    kScanF2,
    kScanF3,
    kScanF4,
    kScanF5,
    kScanF6,
    kScanF7,
    kScanF8,
    kScanF9,
    kScanF10,
    kScanHome = 0x47,
    kScanUp = 0x48,
    kScanPgUp = 0x49,
    kScanLeft = 0x4B,
    kScanRight = 0x4D,
    kScanEnd = 0x4F,
    kScanDown = 0x50,
    kScanPgDn = 0x51,
    kScanIns = 0x52,
    kScanDel = 0x53,
    kScanF11 = 0x85,
    kScanF12 = 0x86,
};

constexpr std::uint16_t Extended(std::uint8_t scan) {
    return KeyWord(0, scan);
}

constexpr std::uint16_t kEnter = KeyWord(0x0D, 0x1C);
constexpr std::uint16_t kEsc = KeyWord(0x1B, 0x01);
constexpr std::uint16_t kBackspace = KeyWord(0x08, 0x0E);
constexpr std::uint16_t kTab = KeyWord(0x09, 0x0F);
constexpr std::uint16_t kSpace = KeyWord(0x20, 0x39);

// The word of an ordinary character byte (code page 437) as a US keyboard gives it; bytes that
// no key gives directly (Alt+numpad codes, code page 437 letters) have scan code 0.
std::uint16_t CharacterKey(std::uint8_t character);

}  // namespace pc::keys
