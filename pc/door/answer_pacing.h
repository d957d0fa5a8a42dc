#pragma once
// Pacing by the caller's own answers. Where the door cannot see what the line has not carried
// yet (a pseudo-terminal, a pipe, a client that draws slower than its socket takes the bytes),
// it asks the client for its cursor position after each frame: a client answers only once it
// has drawn everything sent before the question, and answers its questions in order, so the
// n-th answer is the n-th question's. The next frame goes when the answers are back, or while
// no more than a small bound of bytes waits unanswered, so the caller's screen is at most about
// a frame behind the program.
//
// A client that has answered once is one that answers: its silence means it is still drawing,
// on however slow a line, and it is waited for. So is a client that has not answered yet, which
// may still be drawing a board's screens ahead of the door (at 2400 bps 20 KB of them take over
// a minute): until it answers, only the first picture goes. Two things end that wait: a key from
// the caller, who is there and whose client does not answer (the caller sees the first picture
// and nothing after it, and presses a key as the intro asks), or a long time without an answer.
// Then it is paced by the line alone (the bytes the kernel still holds); should it answer
// later, its answers are matched to the first questions, and it is paced by them from then on.
// A terminal in line mode (nc in a shell's terminal) holds its answers back with the caller's
// keys until the end of a typed line: its answers say nothing of its drawing, it is paced by the
// line alone and asked nothing more. Pure: times are given.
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
    // How long the first answer is waited for before the client counts as one that does not
    // answer: long enough for a client to draw a board's screens ahead of the door (20 KB at
    // 2400 bps). Nothing on the line tells such a client from one that never answers (a
    // client's telnet layer may be slowed to its line's speed with its screen); a key does.
    static constexpr Time kFirstAnswerWait = Millis(100'000);
    // Keys this soon after the first question may be the caller's last keys at the board,
    // passed on to the door (the end of a CR LF), and do not end the wait.
    static constexpr Time kTypeAhead = Millis(1000);
    // Questions kept open for a client that does not answer; beyond, none is asked.
    static constexpr std::size_t kMostOpen = 4096;

    // `bytes` went out, and a position request after them when `asked`. The first question
    // starts the wait for the first answer.
    void Sent(std::size_t bytes, bool asked, Time now);
    // The answer to the oldest question still open came. Answers that come in one read are
    // given the same `now`, and are measured as one.
    void Answered(Time now);
    // The caller pressed a key: without an answer so far, the client is one that does not
    // answer.
    void Typed(Time now);
    // The answers came held back to the end of a typed line.
    void HeldToLineEnds() { held_ = true; }
    // The next frame may go out as far as the answers tell; `first_answer_wait`: how long a
    // client that has not answered yet is waited for.
    bool MaySend(Time now, Time first_answer_wait = kFirstAnswerWait);
    // A question is worth asking after the next frame.
    bool Asking() const { return !held_ && (answering_ || open_.size() < kMostOpen); }
    // The client has answered, as it draws.
    bool answering() const { return answering_ && !held_; }
    // Bytes sent and not yet answered for.
    std::size_t unanswered() const { return sent_ - answered_; }

    // How fast the client draws, as its answers have shown: unknown until a stretch of at
    // least kLeastMeasured bytes was drawn, then fast or slow against `fast_rate` (bytes a
    // second). Slow once is slow for good: one slow stretch says the line is slow.
    enum class Drawing { kUnknown, kFast, kSlow };
    Drawing Rate(double fast_rate) const;
    static constexpr std::size_t kLeastMeasured = 512;
    // A stretch this large drawn slower than the fast rate makes the line slow.
    static constexpr std::size_t kLeastForSlow = 2048;

  private:
    struct Question {
        std::size_t after = 0;  // bytes sent up to the question
    };
    std::deque<Question> open_;
    std::size_t sent_ = 0, answered_ = 0;
    bool answering_ = false;
    bool silent_ = false;       // not answered before a key or the first answer's wait
    bool held_ = false;         // answers held back to the ends of typed lines
    Time first_asked_at_ = -1;  // the first question
    Time last_answer_at_ = -1;
    // Where the client's drawing of what is unanswered began: the later of the last answer and
    // the sending of the first byte after it; -1 while everything sent is answered.
    Time drawing_since_ = -1;
    // The stretch the last answers measured: bytes drawn and when its drawing began.
    std::size_t stretch_bytes_ = 0;
    Time stretch_since_ = -1;
    double fastest_ = 0;  // bytes a second, over stretches of kLeastMeasured or more
    double slowest_ = 0;  // the same over stretches of kLeastForSlow or more, 0 before one
};

}  // namespace pc::door
