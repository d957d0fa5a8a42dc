// Pacing a door's frames by the caller's answers to position requests, and the decoder that
// takes those answers out of the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/door/answer_pacing.h"
#include "pc/line/input_decoder.h"

namespace {

using pc::Millis;
using pc::door::AnswerPacing;
using pc::line::InputDecoder;
using pc::line::KeyEvent;

// One step of a caller's line: frames sent (with their question), answers come, and whether
// the next frame may go at that moment.
struct Step {
    enum { kSend, kAnswer, kKey, kHeld, kCheck } what;
    pc::Time at;
    std::size_t bytes = 0;  // kSend
    bool may = false;       // kCheck
};

// How long a client that has not answered yet is waited for, here.
constexpr pc::Time kWait = Millis(6000);

void Play(const std::vector<Step>& steps, const char* name) {
    AnswerPacing pacing;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.what == Step::kSend) pacing.Sent(s.bytes, true, s.at);
        if (s.what == Step::kAnswer) pacing.Answered(s.at);
        if (s.what == Step::kKey) pacing.Typed(s.at);
        if (s.what == Step::kHeld) pacing.HeldToLineEnds();
        if (s.what == Step::kCheck) {
            EXPECT_EQ(pacing.MaySend(s.at, kWait), s.may) << name << ", step " << i;
        }
    }
}

TEST(DoorPacing, FramesWaitForTheCallersAnswers) {
    using S = Step;
    // Once it answers, a frame larger than the bound waits for its answer, however long the
    // client takes to draw it (3 KB at 2400 bps: over 12 s).
    Play({{S::kSend, 0, 20},
          {S::kAnswer, Millis(10)},
          {S::kSend, Millis(20), 3000},
          {S::kCheck, Millis(40), 0, false},
          {S::kCheck, Millis(12'000), 0, false},
          {S::kCheck, Millis(60'000), 0, false},
          {S::kAnswer, Millis(60'100)},
          {S::kCheck, Millis(60'100), 0, true}},
         "a large frame on a slow line");
    // Small frames go on while what is unanswered stays within the bound.
    Play({{S::kSend, 0, 20},
          {S::kAnswer, Millis(10)},
          {S::kSend, Millis(20), 400},
          {S::kCheck, Millis(30), 0, true},
          {S::kSend, Millis(30), 400},
          {S::kCheck, Millis(40), 0, true},
          {S::kSend, Millis(40), 400},
          {S::kCheck, Millis(50), 0, false},  // 1220 unanswered
          {S::kAnswer, Millis(60)},
          {S::kCheck, Millis(60), 0, true}},
         "small frames");
    // Behind a board's screens the first answer comes late: until then the first frame alone
    // goes, and the answer is the first question's, so the frame is still waited for.
    Play({{S::kSend, 0, 20},
          {S::kCheck, Millis(10), 0, true},
          {S::kSend, Millis(10), 3000},
          {S::kCheck, Millis(2000), 0, false},
          {S::kCheck, Millis(5900), 0, false},
          {S::kAnswer, Millis(5950)},
          {S::kCheck, Millis(5950), 0, false},
          {S::kCheck, Millis(30'000), 0, false},
          {S::kAnswer, Millis(30'100)},
          {S::kCheck, Millis(30'100), 0, true}},
         "the first answer behind a board");
    // A client that has not answered within its first seconds is paced by the line alone;
    // should it answer after all, its answers are its first questions', and it is waited for.
    Play({{S::kSend, 0, 20},
          {S::kSend, Millis(10), 3000},
          {S::kCheck, Millis(5000), 0, false},
          {S::kCheck, Millis(6000), 0, true},
          {S::kSend, Millis(6000), 3000},
          {S::kCheck, Millis(6020), 0, true},
          {S::kSend, Millis(6020), 3000},
          {S::kAnswer, Millis(9000)},  // the first question's
          {S::kCheck, Millis(9000), 0, false},
          {S::kAnswer, Millis(12'000)},
          {S::kAnswer, Millis(15'000)},
          {S::kCheck, Millis(15'000), 0, false},
          {S::kAnswer, Millis(18'000)},
          {S::kCheck, Millis(18'000), 0, true}},
         "silent at first");
    // A key without an answer so far: the caller is there and its client does not answer.
    // Keys in the first second may be the board's, passed on; keys from a client that answers
    // change nothing.
    Play({{S::kSend, 0, 20},
          {S::kSend, Millis(10), 3000},
          {S::kKey, Millis(900)},
          {S::kCheck, Millis(1500), 0, false},
          {S::kKey, Millis(2000)},
          {S::kCheck, Millis(2000), 0, true},
          {S::kSend, Millis(2000), 3000},
          {S::kCheck, Millis(2020), 0, true},
          {S::kAnswer, Millis(9000)},  // answers after all: the first question's
          {S::kCheck, Millis(9000), 0, false}},
         "a key before any answer");
    Play({{S::kSend, 0, 20},
          {S::kAnswer, Millis(10)},
          {S::kSend, Millis(20), 3000},
          {S::kKey, Millis(2000)},
          {S::kCheck, Millis(2000), 0, false},
          {S::kCheck, Millis(60'000), 0, false}},
         "a key from a client that answers");
    // Answers held back to the end of a typed line say nothing of the drawing.
    Play({{S::kSend, 0, 20},
          {S::kSend, Millis(10), 3000},
          {S::kAnswer, Millis(4000)},
          {S::kHeld, Millis(4000)},
          {S::kCheck, Millis(4000), 0, true},
          {S::kSend, Millis(4000), 3000},
          {S::kSend, Millis(4020), 3000},
          {S::kCheck, Millis(4040), 0, true}},
         "a terminal in line mode");
    AnswerPacing held;
    held.Sent(20, true, 0);
    held.Answered(Millis(10));
    held.HeldToLineEnds();
    EXPECT_FALSE(held.Asking());
    EXPECT_FALSE(held.answering());
}

TEST(DoorPacing, TheDrawingRateIsMeasuredOverLargeStretches) {
    using Drawing = AnswerPacing::Drawing;
    constexpr double kFast = 5500;
    {
        AnswerPacing pacing;
        pacing.Sent(20, true, 0);
        pacing.Answered(Millis(50));  // too little to tell a rate
        EXPECT_EQ(pacing.Rate(kFast), Drawing::kUnknown);
        pacing.Sent(4000, true, Millis(100));
        pacing.Answered(Millis(1100));  // 4000 B/s over 4000 bytes: slow, and for good
        EXPECT_EQ(pacing.Rate(kFast), Drawing::kSlow);
        pacing.Sent(3000, true, Millis(2000));
        pacing.Answered(Millis(2100));
        EXPECT_EQ(pacing.Rate(kFast), Drawing::kSlow);
    }
    {
        // Measured from the first byte sent after the last answer; answers read together are
        // one stretch, however they are cut.
        AnswerPacing pacing;
        pacing.Sent(20, true, 0);
        pacing.Answered(Millis(10));
        pacing.Sent(600, true, Millis(2000));
        pacing.Sent(600, true, Millis(2010));
        pacing.Answered(Millis(2400));
        pacing.Answered(Millis(2400));  // 1200 bytes in 0.4 s: 3000 B/s, not 600 in no time
        EXPECT_EQ(pacing.Rate(kFast), Drawing::kUnknown);
        pacing.Sent(3000, true, Millis(3000));
        pacing.Answered(Millis(3200));  // 15000 B/s
        EXPECT_EQ(pacing.Rate(kFast), Drawing::kFast);
    }
    {
        // A client that never answers is never measured: no rate from silence.
        AnswerPacing pacing;
        pacing.Sent(20, true, 0);
        pacing.Sent(3000, true, Millis(10));
        EXPECT_TRUE(pacing.MaySend(Millis(7000), kWait));
        EXPECT_EQ(pacing.Rate(kFast), Drawing::kUnknown);
    }
}

// A caller's position reports never become keys, among keys and cut between reads; F3 and the
// other keys still come as they did.
TEST(DoorPacing, PositionReportsAreNoKeys) {
    struct Case {
        std::vector<std::string> reads;
        std::vector<InputDecoder::Position> positions;
        std::string characters;  // the keys' characters (F3 as 'F')
    };
    const Case cases[] = {
        {{"\x1b[1;3R"}, {{1, 3}}, ""},
        {{"a\x1b[12;", "80Rb"}, {{12, 80}}, "ab"},
        {{"\x1b[25;1R\x1b[1;2R"}, {{25, 1}, {1, 2}}, ""},
        {{"\x1bOR"}, {}, "F"},  // F3 as SyncTERM sends it
        {{"\x1b[R"}, {}, ""},   // no position: dropped
        {{"\x1b[5R"}, {}, ""},
        {{"\x1b[=67;84;101;114;109;1;316c"}, {}, ""},  // CTerm's device attributes
    };
    for (const Case& c : cases) {
        InputDecoder decoder(true, true);
        std::vector<KeyEvent> keys;
        for (const std::string& read : c.reads) decoder.Feed(read, keys);
        decoder.TimedOut(keys);
        std::string characters;
        for (const KeyEvent& key : keys)
            characters += (key.word & 0xFF) ? char(key.word & 0xFF) : 'F';
        EXPECT_EQ(decoder.TakePositionReports(), c.positions) << testing::PrintToString(c.reads);
        EXPECT_EQ(characters, c.characters) << testing::PrintToString(c.reads);
    }
    // A terminal's decoder still reads CSI 1;2R as a key (Shift+F3).
    InputDecoder terminal;
    std::vector<KeyEvent> keys;
    terminal.Feed("\x1b[1;2R", keys);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_TRUE(terminal.TakePositionReports().empty());
}

}  // namespace
