#pragma once
// The run's own channel to a terminal or a line: frames are written without blocking, so a slow
// reader drops frames rather than stalling the run.
namespace pc::line {

struct NonBlockingOutput {
    int fd = -1;
    bool own = false;  // a descriptor of the run's own, closed at the end
    int flags = 0;     // otherwise the file status flags to put back on fd
};

// A terminal gets a descriptor of its own, opened anew, so the shell's shared one keeps its
// flags; other outputs get the flag for the run.
NonBlockingOutput OpenNonBlockingOutput(int fd);
void CloseNonBlockingOutput(const NonBlockingOutput& output);

}  // namespace pc::line
