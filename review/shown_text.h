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

}  // namespace review
