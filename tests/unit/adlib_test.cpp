/*
 * Runs music::DetectAdLib on a simulated machine and checks its port accesses, its timing and its
 * answer. A ScriptedCard put into the harness's machine.fm logs the accesses with their times and
 * feeds back prepared status bytes. One test compares the whole log, another varies the two status
 * bytes, and the last uses the harness's own setup with and without a chip. The card and its
 * statuses must be in place before detection is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "music/adlib.h"
#include "pc/fm_chip.h"

namespace {

using testing_support::Harness;

// A card that answers the status reads from a script and records every port access.
struct ScriptedCard : pc::FmChip {
    struct Access {
        char kind;  // 'w' write, 'r' read
        std::uint16_t port;
        std::uint8_t value;
        pc::Time at;
        // Compares all four members, so one EXPECT_EQ on an Access checks the kind, port, value
        // and time together.
        friend bool operator==(const Access&, const Access&) = default;
    };
    std::vector<std::uint8_t> statuses;
    std::vector<Access> log;

    void WritePort(std::uint16_t port, std::uint8_t value, pc::Time now) override {
        log.push_back({'w', port, value, now});
    }
    std::uint8_t ReadPort(std::uint16_t port, pc::Time now) override {
        // The number of reads already logged is the index of the next status, so it must be
        // counted before this read is pushed. The first read gets statuses[0], the second
        // statuses[1], and one past the end of the script gets 0xFF.
        const std::size_t n =
            std::count_if(log.begin(), log.end(), [](const Access& a) { return a.kind == 'r'; });
        const std::uint8_t v = n < statuses.size() ? statuses[n] : 0xFF;
        log.push_back({'r', port, v, now});
        return v;
    }
};

TEST(DetectAdLib, MakesTheExactSequenceOfPortAccessesAndWaits) {
    Harness h;
    ScriptedCard card;
    card.statuses = {0x00, 0xC0};
    h.machine.fm = &card;
    const pc::Time start = h.host.Now();
    EXPECT_TRUE(music::DetectAdLib());

    // (kind, port, value, wait after it in ms)
    struct Step {
        char kind;
        std::uint16_t port;
        std::uint8_t value;
        int wait;
    };
    const Step steps[] = {
        {'w', 0x388, 0x04, 3},  {'w', 0x389, 0x60, 23}, {'w', 0x388, 0x04, 3},
        {'w', 0x389, 0x80, 23}, {'r', 0x388, 0x00, 0},  {'w', 0x388, 0x02, 3},
        {'w', 0x389, 0xFF, 23}, {'w', 0x388, 0x04, 3},  {'w', 0x389, 0x21, 85},
        {'r', 0x388, 0xC0, 0},  {'w', 0x388, 0x04, 3},  {'w', 0x389, 0x60, 23},
        {'w', 0x388, 0x04, 3},  {'w', 0x389, 0x80, 0},
    };
    // The loop below indexes the log by step, so a log of another length has to end the test
    // first.
    ASSERT_EQ(card.log.size(), std::size(steps));
    pc::Time at = start;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(card.log[i], (ScriptedCard::Access{s.kind, s.port, s.value, at})) << "step " << i;
        // The wait is added after the comparison, so it shows in the time of the following step:
        // step 0 is due at start, step 1 at start + 3 ms and step 2 at start + 26 ms.
        at += pc::Millis(s.wait);
    }
    // The waits in the table add up to 195 ms. A delay after the last write would leave no trace
    // in the log and shows only here.
    EXPECT_EQ(h.host.Now() - start, pc::Millis(195)) << "no wait after the last write";
}

TEST(DetectAdLib, AnswersFromTheFlagBitsOfBothStatusReads) {
    struct Case {
        std::string name;
        std::uint8_t first, second;
        bool found;
    };
    // In these cases the card is found when the top three bits of the first status are clear and
    // those of the second are exactly 110. For example 0x1F & 0xE0 is 0 and 0xC6 & 0xE0 is 0xC0,
    // which is a hit, while 0xE0 has bit 5 set as well and is not.
    const Case cases[] = {
        {"timer 1 flagged", 0x00, 0xC0, true},
        {"low bits of the second ignored", 0x00, 0xDF, true},
        {"low bits of the first ignored", 0x1F, 0xC6, true},
        {"a real chip's low bits", 0x06, 0xC6, true},
        {"timer does not run", 0x00, 0x00, false},
        {"timer does not run, low bits set", 0x06, 0x1F, false},
        {"only bit 7", 0x00, 0x80, false},
        {"only bit 6", 0x00, 0x40, false},
        {"timer 2 flagged too", 0x00, 0xE0, false},
        {"flagged before the start: bit 7", 0x80, 0xC0, false},
        {"flagged before the start: bit 6", 0x40, 0xC0, false},
        {"flagged before the start: bit 5", 0x20, 0xC0, false},
        {"no card on the bus", 0xFF, 0xFF, false},
    };
    // A new harness and card for each case start the read count at zero, so the first status read
    // gets c.first again.
    for (const Case& c : cases) {
        Harness h;
        ScriptedCard card;
        card.statuses = {c.first, c.second};
        h.machine.fm = &card;
        EXPECT_EQ(music::DetectAdLib(), c.found) << c.name;
    }
}

TEST(DetectAdLib, FindsTheEmulatedChipAndNothingWithoutOne) {
    {
        Harness h;
        EXPECT_TRUE(music::DetectAdLib());
        EXPECT_TRUE(music::DetectAdLib()) << "the test leaves the chip ready for another";
    }
    {
        Harness h(testing_support::kNoAdLib);
        EXPECT_FALSE(music::DetectAdLib());
    }
}

}  // namespace
