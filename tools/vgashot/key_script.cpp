/*
 * Turns a key script into a list of key presses. ParseKeyScript eats the text from the front, one
 * character or one bracketed name at a time, and looks names up through Named. The first error
 * ends the parse, and the keys read so far are dropped.
 */
#include "key_script.h"

#include "pc/bios_keys.h"

namespace vgashot {

namespace {

namespace keys = pc::keys;

struct Name {
    std::string_view name;
    std::uint16_t word;
};
// Matched exactly, lower case only. Named handles break and the function keys itself.
const Name kNames[] = {
    {"enter", keys::kEnter},
    {"esc", keys::kEsc},
    {"bs", keys::kBackspace},
    {"tab", keys::kTab},
    {"space", keys::kSpace},
    {"lt", keys::CharacterKey('<')},
    {"up", keys::Extended(keys::kScanUp)},
    {"down", keys::Extended(keys::kScanDown)},
    {"left", keys::Extended(keys::kScanLeft)},
    {"right", keys::Extended(keys::kScanRight)},
    {"home", keys::Extended(keys::kScanHome)},
    {"end", keys::Extended(keys::kScanEnd)},
    {"pgup", keys::Extended(keys::kScanPgUp)},
    {"pgdn", keys::Extended(keys::kScanPgDn)},
    {"ins", keys::Extended(keys::kScanIns)},
    {"del", keys::Extended(keys::kScanDel)},
};

std::optional<ScriptKey> Named(std::string_view name) {
    if (name == "break") return ScriptKey{true, 0};
    for (const Name& n : kNames)
        if (n.name == name) return ScriptKey{false, n.word};
    // Lengths 2 and 3 cover f1 to f10; f0 and f11 get through the digit loop but fail the range
    // test.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        // Relies on consecutive scan codes: f3 is kScanF1 + 2.
        if (n >= 1 && n <= 10)
            return ScriptKey{false,
                             keys::Extended(static_cast<std::uint8_t>(keys::kScanF1 + n - 1))};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<ScriptKey>> ParseKeyScript(std::string_view script, std::string& error) {
    std::vector<ScriptKey> out;
    while (!script.empty()) {
        if (script.front() != '<') {
            // The cast keeps bytes from 0x80 up from turning negative where char is signed. A '>'
            // outside brackets also lands here, as an ordinary character.
            out.push_back({false, keys::CharacterKey(static_cast<std::uint8_t>(script.front()))});
            script.remove_prefix(1);
            continue;
        }
        const std::size_t close = script.find('>');
        if (close == std::string_view::npos) {
            error = "unclosed '<' in the key script";
            return std::nullopt;
        }
        // The text starts at the '<', so for "<up>" close is 3 and the name has 2 characters.
        const std::string_view name = script.substr(1, close - 1);
        const std::optional<ScriptKey> key = Named(name);
        if (!key) {
            error = "unknown key <" + std::string(name) + ">";
            return std::nullopt;
        }
        out.push_back(*key);
        script.remove_prefix(close + 1);
    }
    return out;
}

}  // namespace vgashot
