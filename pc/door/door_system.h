#pragma once
// What the door asks of the system about its caller's line and its drop file, one side for
// POSIX and one for Windows (posix/ and windows/, chosen by the build).
#include <cstddef>
#include <string>

namespace pc::door::system {

// The characters that end a folder in a path.
extern const char* const kPathSeparators;

// Up to `most` bytes from the start of the regular file at `path`; `problem` says, in the words
// of a drop file's problem, why there are none ("is a folder", "cannot be read (...)").
std::string ReadStart(const std::string& path, std::size_t most, std::string& problem);

// The caller's socket as the door keeps it for the run, -1 when it cannot: on POSIX moved off
// standard error, which is silenced; on Windows the handle as the board handed it.
int KeepCallerSocket(int handle);

// Whatever a library says on standard error would land on the caller's screen when the board
// hands the door one line for all three; only a log file of the sysop's keeps it.
void SilenceStandardError();

// How the caller's screen is connected: it tells how much of what was written has not reached
// the caller yet.
enum class ScreenLine { kSocket, kPipe, kTerminal };
ScreenLine ScreenLineOf(int fd, bool telnet);
// Bytes written that the caller has not received yet (still in the system's buffers), 0 where
// the system does not say.
std::size_t Unsent(int fd, ScreenLine line);

}  // namespace pc::door::system
