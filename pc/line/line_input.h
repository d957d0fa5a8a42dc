#pragma once
// The bytes a host's line brings, read as they come and never waited for, and the time of the
// last of them, which tells a lone Esc from the start of a sequence.
#include <functional>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/line/input_decoder.h"
#include "pc/line/line_channel.h"

namespace pc::line {

class LineInput {
  public:
    // `escape_timeout`: how long after the last input a lone Esc waits for the rest of a
    // sequence.
    LineInput(LineEnd end, Time escape_timeout);

    bool open() const { return open_; }
    // What to wait on for input, while it is open.
    const InputChannel& channel() const { return channel_; }

    // Hands `take` each piece that has come, without waiting. The end of the input, or a line
    // hung up, closes it.
    void Read(const std::function<void(std::string_view)>& take);
    // Appends the keys that came as key events rather than bytes (a Windows console's).
    void TakeKeys(std::vector<KeyEvent>& keys);
    // A lone Esc in `decoder` becomes a key once the rest of a sequence is past due.
    void TimeOutEscape(InputDecoder& decoder, std::vector<KeyEvent>& keys) const;
    // Real time until TimeOutEscape() has a key to give, < 0 when it will have none.
    Time EscapeWait(const InputDecoder& decoder) const;

  private:
    InputChannel channel_;
    Time escape_timeout_;
    bool open_ = true;
    std::int64_t last_input_at_;  // steady clock
};

}  // namespace pc::line
