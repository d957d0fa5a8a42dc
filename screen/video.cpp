/*
 * Fills in the arguments of console calls and copies stored pictures straight into video memory.
 */
#include "screen/video.h"

#include <algorithm>

#include "pc/machine.h"
#include "screen/console.h"

namespace screen {

void WaitRetrace() {
    WaitForRetraceStart();
}

void FlushKeyboard() {
    // A keyboard ring whose tail equals its head is empty.
    SetBiosDataWord(pc::BiosData::kKeyboardTail, BiosDataWord(pc::BiosData::kKeyboardHead));
}

void SetBlink(bool on) {
    BiosSetBlinkControl(on ? 1 : 0);
}

void SetCursorShape(std::uint16_t shape) {
    BiosSetCursorType(shape);
}

void LoadFont(std::span<const std::uint8_t> font) {
    BiosLoadUserFont(font, 256, 0, 0, 16);
}

void ShowScreen(ScreenImage image) {
    auto page = VideoMemory(BiosDataByte(pc::BiosData::kVideoMode));
    // The shorter of the two sets the length, so neither is overrun.
    std::copy_n(image.begin(), std::min(image.size(), page.size()), page.begin());
}

}  // namespace screen
