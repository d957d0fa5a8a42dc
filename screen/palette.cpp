/*
 * Fades rewrite the first 64 colours step by step, each step scaled from SavedPalette and not from
 * the colours on screen, so rounding does not add up. FadeOut captures SavedPalette and FadeIn
 * only reads it, so while it is all zero a FadeIn gives black. A second FadeOut in a row captures
 * the blackened colours and loses the real ones.
 */
#include "screen/palette.h"

#include "screen/console.h"
#include "screen/video.h"

namespace screen {

std::array<pc::Rgb6, 64> SavedPalette{};

namespace {

std::uint8_t Scaled(std::uint8_t component, std::uint8_t level) {
    // The product is an int, so 63 * 63 fits; 42 at level 31 gives 1302 / 63 = 20.
    return static_cast<std::uint8_t>(component * level / kFullLevel);
}

}  // namespace

void SetDacEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    PortOut(pc::kPortDacWriteIndex, index);
    PortOut(pc::kPortDacData, red);
    PortOut(pc::kPortDacData, green);
    PortOut(pc::kPortDacData, blue);
}

void GetDacEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
    PortOut(pc::kPortDacReadIndex, index);
    red = PortIn(pc::kPortDacData);
    green = PortIn(pc::kPortDacData);
    blue = PortIn(pc::kPortDacData);
}

void SetPaletteLevel(std::uint8_t level) {
    for (std::size_t i = 0; i < SavedPalette.size(); ++i) {
        const pc::Rgb6& saved = SavedPalette[i];
        SetDacEntry(static_cast<std::uint8_t>(i), Scaled(saved.red, level),
                    Scaled(saved.green, level), Scaled(saved.blue, level));
    }
}

void FadeIn(std::uint16_t delay) {
    for (int level = 0; level <= kFullLevel; ++level) {
        WaitRetrace();
        SetPaletteLevel(static_cast<std::uint8_t>(level));
        ConsoleDelay(delay);
    }
}

void FadeOut(std::uint16_t delay) {
    for (std::size_t i = 0; i < SavedPalette.size(); ++i) {
        pc::Rgb6& saved = SavedPalette[i];
        GetDacEntry(static_cast<std::uint8_t>(i), saved.red, saved.green, saved.blue);
    }
    // The level is signed, since an unsigned one could not fall below 0 to end the loop.
    for (int level = kFullLevel; level >= 0; --level) {
        WaitRetrace();
        SetPaletteLevel(static_cast<std::uint8_t>(level));
        ConsoleDelay(delay);
    }
}

void ResetPalette() {
    SavedPalette = {};
}

}  // namespace screen
