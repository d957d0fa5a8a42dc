#pragma once
// A host shows the machine and feeds it: it owns time, input and output. The console's waits
// (delay, retrace, reading a key) are the only places where time passes; the host presents
// frames at the retraces inside them and takes in input meanwhile.
#include "pc/clock.h"

namespace pc {

struct Machine;

class Host {
  public:
    virtual ~Host() = default;

    virtual Time Now() = 0;
    // Lets time pass until t. Frames are presented at the retraces up to t; input that
    // arrives meanwhile goes into the keyboard buffer.
    virtual void WaitUntil(Time t) = 0;
    // Takes in input that has arrived, without waiting.
    virtual void PollInput() = 0;
    // Lets time pass until a key waits in the keyboard buffer or a break is pending.
    virtual void WaitForKey() = 0;
    // The PC speaker's beep (character 07h written to the console).
    virtual void Beep() {}
};

// Ends the run: thrown by the console, caught at the program's entry, which returns the code.
struct RunEnd {
    int exit_code;
};

// The exit code of a run broken off: by Ctrl+Break, and by every end a host gives the same
// meaning (its terminal gone, its caller hung up, its window closed).
constexpr int kBreakExitCode = 255;

}  // namespace pc
