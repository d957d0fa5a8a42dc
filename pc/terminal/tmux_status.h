#pragma once
// Inside tmux, the status line takes rows of the window the run's pane is in, so an 80x25
// window gives a pane too small for the page. Only tmux can say how many.

namespace pc::terminal {

// The rows tmux's status line takes, as the tmux server the run is in answers: 0 outside tmux,
// with the status line off, or where tmux does not answer within half a second.
int TmuxStatusRows();

// The rows of tmux's answer for the `status` option ("on", "off", or a number of lines).
int StatusRowsFromAnswer(const char* answer);

}  // namespace pc::terminal
