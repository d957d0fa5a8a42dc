/*
 * Turns byte counts and answer times into a go-ahead for the next frame and a measured drawing
 * rate. Sent queues each question with the running byte total, Answered takes the oldest and
 * credits the bytes up to it, and MaySend and Rate judge by what those two leave.
 */
#include "pc/door/answer_pacing.h"

#include <algorithm>

namespace pc::door {

void AnswerPacing::Sent(std::size_t bytes, bool asked, Time now) {
    // Tested before sent_ grows: equal totals mean nothing was left to draw, so drawing starts
    // with these bytes.
    if (bytes > 0 && sent_ == answered_ && drawing_since_ < 0) drawing_since_ = now;
    sent_ += bytes;
    if (!asked) return;
    open_.push_back({sent_});
    if (first_asked_at_ < 0) first_asked_at_ = now;
}

void AnswerPacing::Answered(Time now) {
    if (open_.empty()) return;
    const Question question = open_.front();
    open_.pop_front();
    const std::size_t drawn = question.after - answered_;
    answered_ = question.after;
    // Answers that came together were drawn together: a client that sends them as it draws
    // may still have them sent in one piece, and the later ones would seem drawn in no time.
    if (now == last_answer_at_ && stretch_since_ >= 0) {
        // Questions after 600 and 1000 bytes, answered at one `now`, make a stretch of 1000 from
        // the first one's start.
        stretch_bytes_ += drawn;
    } else {
        stretch_bytes_ = drawn;
        stretch_since_ = drawing_since_;
    }
    if (stretch_since_ >= 0 && now > stretch_since_) {
        const double rate = static_cast<double>(stretch_bytes_) * 1e9 / (now - stretch_since_);
        if (stretch_bytes_ >= kLeastMeasured) fastest_ = std::max(fastest_, rate);
        if (stretch_bytes_ >= kLeastForSlow)
            slowest_ = slowest_ > 0 ? std::min(slowest_, rate) : rate;
    }
    answering_ = true;
    last_answer_at_ = now;
    drawing_since_ = sent_ > answered_ ? now : -1;
}

void AnswerPacing::Typed(Time now) {
    if (!answering_ && first_asked_at_ >= 0 && now - first_asked_at_ >= kTypeAhead) silent_ = true;
}

bool AnswerPacing::MaySend(Time now, Time first_answer_wait) {
    // The wait is checked only here, and silent_ then stays set; a later answer overrides it
    // through answering_.
    if (!answering_ && !silent_ && first_asked_at_ >= 0 &&
        now - first_asked_at_ >= first_answer_wait)
        silent_ = true;
    if (held_ || (silent_ && !answering_)) return true;
    return unanswered() <= kMostUnanswered;
}

AnswerPacing::Drawing AnswerPacing::Rate(double fast_rate) const {
    if (slowest_ > 0 && slowest_ < fast_rate) return Drawing::kSlow;
    if (fastest_ >= fast_rate) return Drawing::kFast;
    return Drawing::kUnknown;
}

}  // namespace pc::door
