#pragma once
// What the process pieces ask of the system, one side for POSIX and one for Windows (posix/ and
// windows/, chosen by the build).
#include <cstddef>
#include <string>

namespace pc::process::system {

// Standard input, output and error pass bytes as they are: no line end made CR LF, no Ctrl+Z
// taken for the end of the input.
void StandardStreamsAsBytes();
// A program that has no console of its own (a window's, started from a console) writes its
// standard output and error, where nothing else was given it, to the console it was started
// from, if any.
void WriteToStartingConsole();

// The device that swallows what is written and reads as empty.
extern const char* const kNullDevice;

// True while `fd` is an open descriptor.
bool DescriptorOpen(int fd);
// A copy of `fd` numbered above the standard three, not passed on to programs the run starts.
int DuplicateAside(int fd);
// A new, empty file of the run's own that nobody else can open by a name, read and written
// through the descriptor returned; -1 when none can be made.
int OpenHiddenFile();
// Up to `most` bytes from the start of the file open as `fd`.
std::string ReadStart(int fd, std::size_t most);

// The folder a program started at the system's root (or in the system's own folder) writes its
// files in instead: the user's home. Left as it is otherwise.
void LeaveSystemFolder();
// The user's home folder made the current one, for a program started from a desktop's menu in
// whatever folder the desktop has; left as it is where there is no home to enter.
void EnterHomeFolder();
// A write that reaches a file-size limit fails as a write, rather than ending the process.
void FailWritesOverTheSizeLimit();

}  // namespace pc::process::system
