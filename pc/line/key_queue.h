#pragma once
// Keys decoded from a line's bytes on their way into the BIOS keyboard buffer, which holds only
// 15: the rest wait here, in order, for the program to make room.
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/line/input_decoder.h"
#include "pc/machine.h"

namespace pc::line {

class KeyQueue {
  public:
    // Takes `decoded` (and empties it) and fills the BIOS buffer. A break acts at once, and
    // whatever was typed ahead of it is dropped. While `held` (nobody sees the machine) keys
    // are dropped as they come, and those waiting here wait on. True when a suspend (Ctrl+Z)
    // was among them.
    bool Deliver(std::vector<KeyEvent>& decoded, Machine& machine, bool held = false);
    bool Empty() const { return queue_.empty(); }

  private:
    std::deque<std::uint16_t> queue_;
};

}  // namespace pc::line
