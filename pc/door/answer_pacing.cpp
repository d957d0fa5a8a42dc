#include "pc/door/answer_pacing.h"

#include <algorithm>

namespace pc::door {

void AnswerPacing::Sent(std::size_t bytes, bool asked, Time now) {
    if (bytes > 0 && sent_ == answered_ && drawing_since_ < 0) drawing_since_ = now;
    sent_ += bytes;
    if (asked) open_.push_back({sent_, now});
    // A client that does not answer is not waited for; only its latest questions are kept, for
    // the answers of one that starts late.
    constexpr std::size_t kMostOpenUnanswered = 64;
    if (!answering_ && open_.size() > kMostOpenUnanswered) {
        answered_ = open_.front().after;
        open_.pop_front();
    }
}

void AnswerPacing::Answered(Time now) {
    if (open_.empty()) return;
    const Question question = open_.front();
    open_.pop_front();
    const std::size_t drawn = question.after - answered_;
    if (drawn >= kLeastMeasured && drawing_since_ >= 0 && now > drawing_since_)
        drawing_rate_ =
            std::max(drawing_rate_, static_cast<double>(drawn) * 1e9 / (now - drawing_since_));
    answered_ = question.after;
    answering_ = true;
    last_answer_at_ = now;
    drawing_since_ = sent_ > answered_ ? now : -1;
}

bool AnswerPacing::MaySend(Time now) {
    if (!answering_) return true;
    if (open_.empty()) return true;
    if (now - std::max(last_answer_at_, open_.front().at) >= kSilence) {
        // It stopped answering: what is open is forgotten, and it is paced as one that never
        // answered until it answers again.
        answering_ = false;
        open_.clear();
        answered_ = sent_;
        drawing_since_ = -1;
        return true;
    }
    return unanswered() <= kMostUnanswered;
}

}  // namespace pc::door
