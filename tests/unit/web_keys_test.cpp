#include "pc/web/web_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/bios_keys.h"

namespace {

using namespace pc::keys;
using pc::KeyWord;
using pc::web::IsBreakKey;
using pc::web::KeyPressWord;
using pc::web::Modifiers;

constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kCtrlShift{true, true, false};
constexpr Modifiers kCtrlAlt{false, true, true};

// The page's key names (KeyboardEvent.key) give the words the window gives for the same keys;
// keys that type text, and the ones the browser keeps, give nothing here.
TEST(WebKeys, KeyNamesGiveTheBiosWords) {
    struct Case {
        std::string_view key;
        Modifiers mods;
        std::optional<std::uint16_t> word;
    };
    const Case cases[] = {
        {"Enter", kNone, kEnter},
        {"Escape", kNone, kEsc},
        {"Backspace", kNone, kBackspace},
        {"Tab", kNone, kTab},
        {"Tab", kShift, Extended(0x0F)},
        {"ArrowUp", kNone, Extended(kScanUp)},
        {"ArrowDown", kShift, Extended(kScanDown)},
        {"ArrowLeft", kNone, Extended(kScanLeft)},
        {"ArrowRight", kNone, Extended(kScanRight)},
        {"Home", kNone, Extended(kScanHome)},
        {"End", kNone, Extended(kScanEnd)},
        {"PageUp", kNone, Extended(kScanPgUp)},
        {"PageDown", kNone, Extended(kScanPgDn)},
        {"Insert", kNone, Extended(kScanIns)},
        {"Delete", kNone, Extended(kScanDel)},
        {"F1", kNone, Extended(kScanF1)},
        {"F10", kNone, Extended(kScanF10)},
        {"F11", kNone, std::nullopt},  // the browser's full screen
        {"F12", kNone, std::nullopt},
        {"a", kCtrl, KeyWord(0x01, 0x1E)},
        {"Z", kCtrlShift, KeyWord(0x1A, 0x2C)},
        {"v", kCtrl, std::nullopt},         // the browser pastes
        {"a", kCtrlAlt, std::nullopt},      // AltGr on some layouts
        {"a", kNone, std::nullopt},         // text
        {"A", kShift, std::nullopt},        // text
        {" ", kNone, std::nullopt},         // text
        {"\xC3\xA9", kCtrl, std::nullopt},  // é: no control character
        {"Dead", kNone, std::nullopt},      // the text comes once composed
        {"Process", kNone, std::nullopt},   // an input method's
        {"Unidentified", kNone, std::nullopt},
        {"Shift", kShift, std::nullopt},
        {"Enterprise", kNone, std::nullopt},  // names match whole
        {"", kNone, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyPressWord(c.key, c.mods), c.word) << c.key;
}

TEST(WebKeys, CtrlCAndCtrlBreakAreTheBreakKey) {
    struct Case {
        std::string_view key;
        Modifiers mods;
        bool is_break;
    };
    const Case cases[] = {
        {"c", kCtrl, true},     {"C", kCtrlShift, true}, {"Cancel", kCtrl, true},
        {"Pause", kCtrl, true}, {"c", kNone, false},     {"Pause", kNone, false},
        {"d", kCtrl, false},    {"Enter", kCtrl, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsBreakKey(c.key, c.mods), c.is_break) << c.key;
}

}  // namespace
