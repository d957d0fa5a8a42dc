/*
 * Passes waiting keys to the BIOS buffer in order, removing each from the queue only once Push has
 * accepted it.
 */
#include "pc/key_queue.h"

namespace pc {

void KeyQueue::Push(std::uint16_t word) {
    if (queue_.size() < kMaxQueuedKeys) queue_.push_back(word);
}

void KeyQueue::Break(Machine& machine) {
    machine.break_pending = true;
    queue_.clear();
}

void KeyQueue::MoveInto(Machine& machine) {
    while (!queue_.empty() && machine.keyboard.Push(queue_.front())) queue_.pop_front();
}

}  // namespace pc
