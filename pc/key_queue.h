#pragma once
// Keys on their way into the BIOS keyboard buffer, which holds only 15: the rest wait here, in
// order, for the program to make room. Every host with keys of its own to give (a line, a
// window, a page) keeps them here.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "pc/machine.h"

namespace pc {

class KeyQueue {
  public:
    // Keys kept beyond the BIOS buffer's 15: a long paste, typed ahead of the program. Keys
    // that come while this many wait are dropped, as a full BIOS buffer drops them.
    static constexpr std::size_t kMaxQueuedKeys = 4096;

    void Push(std::uint16_t word);
    // A break acts at once, and whatever was typed ahead of it is dropped.
    void Break(Machine& machine);
    // Fills the BIOS buffer with the keys waiting, as far as it has room.
    void MoveInto(Machine& machine);
    void Clear() { queue_.clear(); }
    bool Empty() const { return queue_.empty(); }

  private:
    std::deque<std::uint16_t> queue_;
};

}  // namespace pc
