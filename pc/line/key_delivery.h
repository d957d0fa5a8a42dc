#pragma once
// Keys decoded from a line's bytes, into the key queue and on into the BIOS keyboard buffer.
#include <vector>

#include "pc/key_queue.h"
#include "pc/line/input_decoder.h"
#include "pc/machine.h"

namespace pc::line {

// Takes `decoded` (and empties it) into `queue` and fills the BIOS buffer. While `held` (nobody
// sees the machine) keys are dropped as they come, and those waiting in the queue wait on; a
// break acts all the same. True when a suspend (Ctrl+Z) was among them.
bool DeliverKeys(std::vector<KeyEvent>& decoded, KeyQueue& queue, Machine& machine,
                 bool held = false);

}  // namespace pc::line
