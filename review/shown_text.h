#pragma once
// Text from outside (a candidate's answers, the names of files) made safe to show: nothing of it
// may act on the terminal that shows it, whatever that terminal's character set.
#include <string>
#include <string_view>

namespace review {

// A file name's bytes as UTF-8 that shows every character: C0 controls and DEL as their control
// pictures (U+2400-U+2421), C1 controls, bytes that are not UTF-8 and the controls of text
// direction as U+FFFD.
std::string VisibleName(std::string_view name);

// UTF-8 text, with "\n" line ends and nothing a terminal acts on, for a terminal whose character
// set is `codeset` (as nl_langinfo(CODESET) names it). UTF-8 stays as it is. In any other set
// the UTF-8 bytes 80h-BFh would be C1 controls (9Bh starts a control sequence): the text is
// converted to that set, characters it lacks as '?', and no byte 80h-9Fh is written.
std::string ForCharacterSet(std::string_view utf8, const std::string& codeset);

}  // namespace review
