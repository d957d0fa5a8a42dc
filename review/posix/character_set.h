#pragma once
// Text for a POSIX terminal, which shows bytes in the character set of its locale.
#include <string>
#include <string_view>

namespace review {

// UTF-8 text, with "\n" line ends and nothing a terminal acts on, for a terminal whose character
// set is `codeset` (as nl_langinfo(CODESET) names it). UTF-8 stays as it is. In any other set
// the UTF-8 bytes 80h-BFh would be C1 controls (9Bh starts a control sequence): the text is
// converted to that set, characters it lacks as '?', and no byte 80h-9Fh is written.
std::string ForCharacterSet(std::string_view utf8, const std::string& codeset);

}  // namespace review
