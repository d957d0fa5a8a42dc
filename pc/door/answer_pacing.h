#pragma once
// Pacing by the caller's own answers. Where the door cannot see what the line has not carried
// yet (a pseudo-terminal, a pipe, a client that draws slower than its socket takes the bytes),
// it asks the client for its cursor position after each frame: a client answers only once it
// has drawn everything sent before the question. The next frame goes when the answers are back,
// or while no more than a small bound of bytes waits unanswered, so the caller's screen is at
// most about a frame behind the program. A client that has never answered, or has stopped
// answering, is paced as before (by the bytes the kernel still holds). Pure: times are given.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

#include "pc/clock.h"

namespace pc::door {

// The question after a frame: CSI 6 n, answered with CSI <row> ; <column> R.
inline constexpr std::string_view kPositionRequest = "\x1b[6n";

class AnswerPacing {
  public:
    // Bytes unanswered beyond which the next frame waits for an answer.
    static constexpr std::size_t kMostUnanswered = 1024;
    // How long a client that has answered may leave a question unanswered before it counts as
    // one that does not answer.
    static constexpr Time kSilence = Millis(5000);

    // `bytes` went out, and a position request after them when `asked`.
    void Sent(std::size_t bytes, bool asked, Time now);
    // The answer to the oldest question still open came.
    void Answered(Time now);
    // The next frame may go out as far as the answers tell.
    bool MaySend(Time now);
    // The client answers position requests.
    bool answering() const { return answering_; }
    // Bytes sent and not yet answered for.
    std::size_t unanswered() const { return sent_ - answered_; }
    // The fastest the client has been seen to draw, in bytes a second, over a stretch of at
    // least kLeastMeasured bytes; 0 before one was measured.
    double drawing_rate() const { return drawing_rate_; }
    static constexpr std::size_t kLeastMeasured = 512;

  private:
    struct Question {
        std::size_t after = 0;  // bytes sent up to the question
        Time at = 0;            // when it went
    };
    std::deque<Question> open_;
    std::size_t sent_ = 0, answered_ = 0;
    bool answering_ = false;
    Time last_answer_at_ = 0;
    // Where the client's drawing of what is unanswered began: the later of the last answer and
    // the sending of the first byte after it.
    Time drawing_since_ = -1;
    double drawing_rate_ = 0;
};

}  // namespace pc::door
