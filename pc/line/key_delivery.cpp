/*
 * Sorts decoded keys into breaks, suspends and plain key words.
 */
#include "pc/line/key_delivery.h"

namespace pc::line {

bool DeliverKeys(std::vector<KeyEvent>& decoded, KeyQueue& queue, Machine& machine, bool held) {
    bool suspend = false;
    for (const KeyEvent& key : decoded) {
        if (key.is_break)
            queue.Break(machine);
        else if (key.is_suspend)
            suspend = true;
        else if (!held)
            queue.Push(key.word);
    }
    decoded.clear();
    // Runs even when nothing was decoded, so words left from earlier calls get another chance to
    // move.
    if (!held) queue.MoveInto(machine);
    return suspend;
}

}  // namespace pc::line
