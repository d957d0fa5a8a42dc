#pragma once
// The keys of a scripted run, written as the candidate would type them: characters stand for
// themselves, and names in angle brackets for the other keys, e.g.
//   <enter><right><enter>Ada Lovelace<enter>
// Names: enter esc bs tab space up down left right home end pgup pgdn ins del f1..f10,
// lt (a literal '<'), break (Ctrl+Break).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vgashot {

struct ScriptKey {
    bool is_break = false;
    std::uint16_t word = 0;  // the BIOS key word, when not a break
};

// None when a name is unknown or a bracket is not closed; `error` then says which.
std::optional<std::vector<ScriptKey>> ParseKeyScript(std::string_view script, std::string& error);

}  // namespace vgashot
