#include "pc/line/line_output.h"

#include <utility>

namespace pc::line {

LineOutput::LineOutput(LineEnd end) : channel_(end) {}

void LineOutput::Write() {
    while (open_ && done_ < queue_.size()) {
        const std::ptrdiff_t n = channel_.WriteNow(queue_.data() + done_, queue_.size() - done_);
        if (n == 0) return;  // the line is busy: the wait says when it is not
        if (n < 0) {
            open_ = false;
            break;
        }
        done_ += static_cast<std::size_t>(n);
        bytes_written_ += static_cast<std::size_t>(n);
    }
    queue_.clear();
    done_ = 0;
}

void LineOutput::Drain(Time timeout) {
    // Real time: the machine's clock may be held, and a line that never takes the rest must
    // still not keep the run from ending.
    const std::int64_t give_up = SteadyNanos() + timeout;
    Write();
    while (Pending() && SteadyNanos() < give_up) {
        channel_.WaitForRoom(Millis(50));
        Write();
    }
}

void LineOutput::ReplaceUnsent(std::string bytes) {
    queue_ = std::move(bytes);
    done_ = 0;
}

}  // namespace pc::line
