#pragma once
// The one wait of a host on a line (a terminal, a caller's socket): until input comes, the line
// has room for output, a signal comes, or the time is up.
#include "pc/clock.h"

namespace pc::terminal {

// Waits in ppoll() for input on in_fd and room on out_fd (each only when >= 0), a signal when
// `signals` (the handlers of signals.h are in), or `timeout` ns (< 0: no limit). The signals
// themselves are read from their flags afterwards.
void WaitOnLine(int in_fd, int out_fd, bool signals, Time timeout);

}  // namespace pc::terminal
