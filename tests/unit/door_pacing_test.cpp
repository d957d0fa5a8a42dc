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
    enum { kSend, kAnswer, kCheck } what;
    pc::Time at;
    std::size_t bytes = 0;  // kSend
    bool may = false;       // kCheck
};

void Play(const std::vector<Step>& steps, const char* name) {
    AnswerPacing pacing;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.what == Step::kSend) pacing.Sent(s.bytes, true, s.at);
        if (s.what == Step::kAnswer) pacing.Answered(s.at);
        if (s.what == Step::kCheck) {
            EXPECT_EQ(pacing.MaySend(s.at), s.may) << name << ", step " << i;
        }
    }
}

TEST(DoorPacing, FramesWaitForTheCallersAnswers) {
    using S = Step;
    // A client that never answers is paced as before: nothing here holds a frame back.
    Play({{S::kSend, 0, 5000},
          {S::kCheck, Millis(20), 0, true},
          {S::kSend, Millis(20), 5000},
          {S::kCheck, Millis(9000), 0, true}},
         "never answering");
    // Once it answers, a frame larger than the bound waits for its answer.
    Play({{S::kSend, 0, 20},
          {S::kAnswer, Millis(10)},
          {S::kSend, Millis(20), 3000},
          {S::kCheck, Millis(40), 0, false},
          {S::kCheck, Millis(2000), 0, false},
          {S::kAnswer, Millis(2100)},
          {S::kCheck, Millis(2100), 0, true}},
         "a large frame");
    // Small frames go on while what is unanswered stays within the bound.
    Play({{S::kSend, 0, 20},
          {S::kAnswer, Millis(10)},
          {S::kSend, Millis(20), 400},
          {S::kCheck, Millis(30), 0, true},
          {S::kSend, Millis(30), 400},
          {S::kCheck, Millis(40), 0, true},
          {S::kSend, Millis(40), 400},
          {S::kCheck, Millis(50), 0, false},  // 1200 unanswered
          {S::kAnswer, Millis(60)},
          {S::kCheck, Millis(60), 0, true}},
         "small frames");
    // A client that stops answering is not waited for beyond a few seconds.
    Play({{S::kSend, 0, 20},
          {S::kAnswer, Millis(10)},
          {S::kSend, Millis(20), 3000},
          {S::kCheck, Millis(4000), 0, false},
          {S::kCheck, Millis(5100), 0, true},
          {S::kSend, Millis(5100), 3000},
          {S::kCheck, Millis(5200), 0, true}},
         "gone silent");
}

TEST(DoorPacing, TheDrawingRateIsMeasuredOverLargeFrames) {
    AnswerPacing pacing;
    pacing.Sent(20, true, 0);
    pacing.Answered(Millis(50));  // too little to tell a rate
    EXPECT_EQ(pacing.drawing_rate(), 0);
    pacing.Sent(4000, true, Millis(100));
    pacing.Answered(Millis(1100));
    EXPECT_DOUBLE_EQ(pacing.drawing_rate(), 4000);
    // Measured from the first byte sent after the last answer.
    pacing.Sent(3000, true, Millis(2000));
    pacing.Sent(3000, true, Millis(2010));
    pacing.Answered(Millis(2500));
    EXPECT_DOUBLE_EQ(pacing.drawing_rate(), 6000);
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
