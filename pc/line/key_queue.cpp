#include "pc/line/key_queue.h"

namespace pc::line {
namespace {

// Keys kept beyond the BIOS buffer's 15: a long paste, typed ahead of the program.
constexpr std::size_t kMaxQueuedKeys = 4096;

}  // namespace

bool KeyQueue::Deliver(std::vector<KeyEvent>& decoded, Machine& machine, bool held) {
    bool suspend = false;
    for (const KeyEvent& key : decoded) {
        if (key.is_break) {
            machine.break_pending = true;
            queue_.clear();
        } else if (key.is_suspend) {
            suspend = true;
        } else if (!held && queue_.size() < kMaxQueuedKeys) {
            queue_.push_back(key.word);
        }
    }
    decoded.clear();
    if (!held)
        while (!queue_.empty() && machine.keyboard.Push(queue_.front())) queue_.pop_front();
    return suspend;
}

}  // namespace pc::line
