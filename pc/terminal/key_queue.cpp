#include "pc/terminal/key_queue.h"

namespace pc::terminal {
namespace {

// Keys kept beyond the BIOS buffer's 15: a long paste, typed ahead of the program.
constexpr std::size_t kMaxQueuedKeys = 4096;

}  // namespace

void KeyQueue::Deliver(std::vector<KeyEvent>& decoded, Machine& machine) {
    for (const KeyEvent& key : decoded) {
        if (key.is_break) {
            machine.break_pending = true;
            queue_.clear();
        } else if (queue_.size() < kMaxQueuedKeys) {
            queue_.push_back(key.word);
        }
    }
    decoded.clear();
    while (!queue_.empty() && machine.keyboard.Push(queue_.front())) queue_.pop_front();
}

}  // namespace pc::terminal
