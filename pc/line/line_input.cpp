/*
 * Drains whatever the channel has ready and stamps the time after each piece is handed on. The
 * escape methods measure from that stamp, so they are meant to follow a Read.
 */
#include "pc/line/line_input.h"

#include <algorithm>

namespace pc::line {

LineInput::LineInput(LineEnd end, Time escape_timeout)
    : channel_(end), escape_timeout_(escape_timeout), last_input_at_(SteadyNanos()) {}

void LineInput::Read(const std::function<void(std::string_view)>& take) {
    while (open_) {
        char buffer[4096];
        const std::ptrdiff_t n = channel_.ReadNow(buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            open_ = false;
            break;
        }
        take(std::string_view(buffer, static_cast<std::size_t>(n)));
        last_input_at_ = SteadyNanos();
        // A short piece means nothing more is ready; a full 4096 bytes may have left some behind.
        if (static_cast<std::size_t>(n) < sizeof buffer) break;
    }
}

void LineInput::TakeKeys(std::vector<KeyEvent>& keys) {
    if (open_) channel_.TakeKeys(keys);
}

// Real time: a lone Esc typed while a machine's clock is held is told from a sequence as ever.
void LineInput::TimeOutEscape(InputDecoder& decoder, std::vector<KeyEvent>& keys) const {
    if (decoder.Pending() && (!open_ || SteadyNanos() - last_input_at_ >= escape_timeout_))
        decoder.TimedOut(keys);
}

Time LineInput::EscapeWait(const InputDecoder& decoder) const {
    if (!decoder.Pending() || !open_) return -1;
    // With a 50 ms timeout and input 20 ms ago this gives 30 ms; overdue gives 0, as a negative
    // wait means none.
    return std::max<Time>(0, last_input_at_ + escape_timeout_ - SteadyNanos());
}

}  // namespace pc::line
