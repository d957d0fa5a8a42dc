#pragma once
// Where the reviewer's text goes: UTF-8 with "\n" line ends and nothing a terminal acts on,
// shown as the terminal there takes text (posix/ or windows/, chosen by the build), and written
// to a file or a pipe as it is.
#include <string_view>

namespace review {

// Once, before any text is written.
void StartTextOutput();
// Writes the text to `fd`; false when it takes no more.
bool WriteText(int fd, std::string_view utf8);

}  // namespace review
