#pragma once
#include <string_view>

namespace pc::process {

// Opens /dev/null on each of standard input, output and error that is closed (a program started
// by a desktop or a door server may get them so). Otherwise the next file opened would take
// that number, and whatever is read or printed as the terminal would hit the run's own files.
void OccupyStandardDescriptors();

// Writes all of `bytes` to `fd`, again after an interrupted or partial write; false when the
// descriptor takes no more.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace pc::process
