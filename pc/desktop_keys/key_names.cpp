/*
 * Turns named keys, Ctrl letters and typed text into BIOS key words. Named keys come from a table
 * indexed by the enum, while letters and text go through CharacterKey, text first being spelled in
 * code page 437.
 */
#include "pc/desktop_keys/key_names.h"

#include "pc/bios_keys.h"
#include "pc/cp437.h"

namespace pc::desktop_keys {

using namespace pc::keys;

namespace {

constexpr std::uint8_t kScanBackTab = 0x0F;

// In the order of Named, which indexes it; the assertion below checks the count, not the order.
constexpr std::uint16_t kNamedWords[] = {
    kEnter,
    kEsc,
    kBackspace,
    kTab,
    Extended(kScanUp),
    Extended(kScanDown),
    Extended(kScanLeft),
    Extended(kScanRight),
    Extended(kScanHome),
    Extended(kScanEnd),
    Extended(kScanPgUp),
    Extended(kScanPgDn),
    Extended(kScanIns),
    Extended(kScanDel),
    Extended(kScanF1),
    Extended(kScanF2),
    Extended(kScanF3),
    Extended(kScanF4),
    Extended(kScanF5),
    Extended(kScanF6),
    Extended(kScanF7),
    Extended(kScanF8),
    Extended(kScanF9),
    Extended(kScanF10),
};
static_assert(std::size(kNamedWords) == static_cast<std::size_t>(Named::kF10) + 1);

}  // namespace

std::uint16_t NamedKeyWord(Named key, bool shift) {
    if (key == Named::kTab && shift) return Extended(kScanBackTab);
    return kNamedWords[static_cast<int>(key)];
}

std::optional<std::uint16_t> ControlLetterWord(char letter, bool alt) {
    if (alt || letter < 'a' || letter > 'z') return std::nullopt;
    // a gives 01h and z gives 1Ah.
    return CharacterKey(static_cast<std::uint8_t>(letter - 'a' + 1));
}

// One character can add several words: … adds three full stops. A line feed adds none, so pasted
// lines bring no Enter.
void AppendTextWords(std::string_view utf8, std::vector<std::uint16_t>& out) {
    while (!utf8.empty()) {
        const char32_t c = TakeUtf8CodePoint(utf8);
        if (c == 0) continue;
        for (const char byte : TypedCp437(c))
            out.push_back(CharacterKey(static_cast<std::uint8_t>(byte)));
    }
}

}  // namespace pc::desktop_keys
