/*
 * Plays small modules built in memory through the HSC player and checks the register writes it
 * makes, tick by tick, instead of any sound. Start writes on tick 0 and row 0 plays on tick 1; at
 * the starting speed of 2, row r of the first pattern falls on tick 1 + 2r and a pattern lasts 128
 * ticks. Most expected tick numbers below follow from that. The later tests cover fading, damaged
 * modules, and the separate count of how many ticks one pass through the order list takes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "hsc_fixture.h"
#include "pc/opl2_chip.h"

namespace {

using testing_support::ModuleBuilder;
using testing_support::RecordedPlayer;
using testing_support::RegWrite;
namespace opl2 = pc::opl2;

constexpr std::uint8_t kB0 = 0xB0, kA0 = 0xA0;

// The semitone a low F-number byte (without detune) belongs to, or -1.
int SemitoneOf(std::uint8_t low) {
    // The twelve F-numbers of an octave, C to B. Their low bytes are all different, so the A0h
    // write alone names the semitone and the block does not matter; a detuned or slid value would
    // give -1 or a wrong semitone.
    const int table[] = {0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5,
                         0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};
    for (int i = 0; i < 12; ++i)
        if ((table[i] & 0xFF) == low) return i;
    return -1;
}

// The patterns played, in order, for a module whose pattern p holds note p + 1 on row 0 of
// channel 0.
std::vector<int> PatternsPlayed(const RecordedPlayer& r) {
    std::vector<int> played;
    // Tick 0 is left out because Start clears A0h too, and that zero is no note. Note p + 1 is
    // semitone p of block 0, so the semitone found is the pattern's number, which works for up to
    // twelve patterns.
    for (const RegWrite& w : r.out.writes)
        if (w.tick > 0 && w.reg == kA0) played.push_back(SemitoneOf(w.value));
    return played;
}

ModuleBuilder NumberedPatterns(int patterns) {
    ModuleBuilder b(patterns);
    for (int p = 0; p < patterns; ++p) b.Cell(p, 0, 0, p + 1);
    return b;
}

TEST(HscPlayer, StartResetsTheChipAndLoadsInstrumentCIntoChannelC) {
    ModuleBuilder b(1);
    // Several bytes differ from instrument to instrument, so loading the wrong one into a channel
    // shows. The bytes come in pairs, carrier before modulator; the last one holds the detune in
    // its high nibble and goes to no register, which is why twelve bytes make only eleven writes
    // after the key-off.
    for (int i = 0; i < 9; ++i)
        b.Instrument(i, {0x21 + i, 0x31, 0x80 | i, 0x40 | (10 + i), 0xF2, 0xE3, 0x54, 0x65, i & 1,
                         1, 2, 0x70});
    RecordedPlayer r(b.bytes);
    const auto w = r.At(0);
    // Every register but the timers' cleared, in order, then the melodic set-up.
    std::size_t i = 0;
    // 245 registers less the three timer ones make 242 clearing writes. The index i runs on
    // through the three set-up writes and twelve for each of nine channels, so the final
    // comparison with w.size() also proves that nothing else was written.
    for (int reg = 0x01; reg <= 0xF5; ++reg) {
        if (reg >= 0x02 && reg <= 0x04) continue;
        ASSERT_EQ(w[i], (RegWrite{0, static_cast<std::uint8_t>(reg), 0})) << reg;
        ++i;
    }
    EXPECT_EQ(w[i++], (RegWrite{0, 0x01, 0x20}));
    EXPECT_EQ(w[i++], (RegWrite{0, 0x08, 0x40}));
    EXPECT_EQ(w[i++], (RegWrite{0, 0xBD, 0x00}));
    for (int c = 0; c < 9; ++c) {
        const std::uint8_t k = opl2::kCarrier[c], m = opl2::kModulator[c];
        const std::vector<RegWrite> expected = {
            {0, static_cast<std::uint8_t>(0xB0 + c), 0x00},
            {0, static_cast<std::uint8_t>(0x20 + k), static_cast<std::uint8_t>(0x21 + c)},
            {0, static_cast<std::uint8_t>(0x20 + m), 0x31},
            {0, static_cast<std::uint8_t>(0x40 + k), static_cast<std::uint8_t>(0x80 | c)},
            {0, static_cast<std::uint8_t>(0x40 + m), static_cast<std::uint8_t>(0x40 | (10 + c))},
            {0, static_cast<std::uint8_t>(0x60 + k), 0xF2},
            {0, static_cast<std::uint8_t>(0x60 + m), 0xE3},
            {0, static_cast<std::uint8_t>(0x80 + k), 0x54},
            {0, static_cast<std::uint8_t>(0x80 + m), 0x65},
            {0, static_cast<std::uint8_t>(0xC0 + c), static_cast<std::uint8_t>(c & 1)},
            {0, static_cast<std::uint8_t>(0xE0 + k), 1},
            {0, static_cast<std::uint8_t>(0xE0 + m), 2},
        };
        for (const RegWrite& e : expected) EXPECT_EQ(w.at(i++), e) << "channel " << c;
    }
    EXPECT_EQ(i, w.size());
    EXPECT_EQ(r.player.speed(), 2);
    EXPECT_TRUE(r.At(1).empty()) << "row 0 is empty";
}

TEST(HscPlayer, RowsFollowTheSpeedAndASpeedEffectTimesItsOwnRow) {
    struct Case {
        std::string name;
        std::vector<std::pair<int, int>> row_effects;  // (row, effect) on channel 1
        std::vector<int> rows;                         // rows with a note on channel 0
        std::vector<std::int64_t> ticks;               // when they play
    };
    // Effect Fxh makes a row last x + 1 ticks, starting with the row that carries it. In the third
    // case row 1 plays on tick 3 with F0h and lasts one tick, row 2 on tick 4 does too, and row 3
    // on tick 5 goes back to two, so row 4 comes on tick 7.
    const Case cases[] = {
        {"speed 2 throughout", {}, {0, 1, 2, 63}, {1, 3, 5, 127}},
        {"F3h on row 0", {{0, 0xF3}}, {0, 1, 2}, {1, 5, 9}},
        {"F0h then F1h", {{1, 0xF0}, {3, 0xF1}}, {0, 1, 2, 3, 4}, {1, 3, 4, 5, 7}},
        {"F9h on the row itself", {{2, 0xF9}}, {1, 2, 3}, {3, 5, 15}},
        {"FFh: sixteen ticks", {{0, 0xFF}}, {0, 1}, {1, 17}},
    };
    for (const Case& c : cases) {
        ModuleBuilder b(2);
        b.Orders({0, 1});
        // A note that must not be heard: the longest case stops on tick 128, one before pattern 1
        // is due, so a pattern ending early would add a key-on to the list.
        b.Cell(1, 0, 0, 13);
        for (int row : c.rows) b.Cell(0, row, 0, 1);
        for (auto [row, effect] : c.row_effects) b.Cell(0, row, 1, 0, effect);
        RecordedPlayer r(b.bytes);
        r.Run(c.ticks.back() + 1);
        EXPECT_EQ(r.KeyOnTicks(kB0), c.ticks) << c.name;
    }
    // Without effects a pattern lasts 128 ticks: the next one starts on tick 129.
    ModuleBuilder b(2);
    b.Orders({0, 1}).Cell(0, 0, 0, 1).Cell(1, 0, 0, 1);
    RecordedPlayer r(b.bytes);
    r.Run(200);
    EXPECT_EQ(r.KeyOnTicks(kB0), (std::vector<std::int64_t>{1, 129}));
}

TEST(HscPlayer, OrderListMarkersLoopAndJump) {
    // Position 48 is the last a jump can name.
    std::vector<int> to48(49, 0xFF);
    to48[0] = 0;
    to48[1] = 0x80 + 48;
    to48[48] = 2;
    struct Case {
        std::string name;
        std::vector<int> orders;
        std::vector<int> played;  // the first patterns played
    };
    // Bytes below 80h in these lists name patterns. 80h to B0h jump to positions 0 to 48, and
    // anything above, FFh included, goes back to position 0. A marker takes no time of its own:
    // the pattern it leads to starts on the tick where the next pattern was due, even when one
    // marker leads to another.
    const Case cases[] = {
        {"FFh loops to position 0", {0, 1, 2, 0xFF, 3}, {0, 1, 2, 0, 1, 2, 0}},
        {"80h+n continues at n", {0, 1, 2, 0x81, 3}, {0, 1, 2, 1, 2, 1}},
        {"behind the marker only by a jump", {0, 0xFF, 3, 0x80}, {0, 0, 0}},
        {"a jump to a position behind FFh", {0, 0x84, 0xFF, 0xFF, 3, 0xFF}, {0, 3, 0, 3}},
        {"80h+48 still jumps", to48, {0, 2, 0, 2}},
        {"80h+49 means position 0", {0, 1, 0x80 + 49, 3}, {0, 1, 0, 1, 0}},
        {"FEh means position 0", {2, 1, 0xFE, 3}, {2, 1, 2, 1}},
        {"a jump onto a marker follows it", {0, 1, 0x83, 0xFF}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        ModuleBuilder b = NumberedPatterns(4);
        std::vector<std::uint8_t>& bytes = b.bytes;
        for (std::size_t p = 0; p < c.orders.size(); ++p)
            bytes[0x600 + p] = static_cast<std::uint8_t>(c.orders[p]);
        RecordedPlayer r(bytes);
        // Stops on the first tick of the last pattern expected: seven patterns need 128 * 7 - 127
        // = 769 ticks. One tick more or less per pattern would change what is heard or its count.
        r.Run(128 * static_cast<std::int64_t>(c.played.size()) - 127);
        EXPECT_EQ(PatternsPlayed(r), c.played) << c.name;
    }
}

TEST(HscPlayer, ListWithoutEndMarkerWrapsAfterPosition50) {
    ModuleBuilder b = NumberedPatterns(2);
    // All 51 positions hold patterns, with no marker among them. Only position 50 plays pattern 1,
    // so finding it at index 50 and pattern 0 right after it shows that the last position is used
    // and that the list then starts over.
    for (int p = 0; p < 51; ++p) b.bytes[0x600 + p] = p == 50 ? 1 : 0;
    RecordedPlayer r(b.bytes);
    r.Run(128 * 52 + 1);
    const auto played = PatternsPlayed(r);
    ASSERT_EQ(played.size(), 53u);
    EXPECT_EQ(played[49], 0);
    EXPECT_EQ(played[50], 1);
    EXPECT_EQ(played[51], 0);
}

TEST(HscPlayer, PatternBreakEndsThePatternAfterTheWholeRow) {
    ModuleBuilder b = NumberedPatterns(2);
    b.Orders({0, 1});
    b.Cell(0, 5, 3, 0, 0x01);  // break on channel 3
    b.Cell(0, 5, 8, 20);       // a later channel of the same row still plays
    // This note would fall on tick 13, the same as row 0 of pattern 1, so the key-on ticks cannot
    // tell the two apart. The pitch can: note 30 is semitone 5, and PatternsPlayed would return 5
    // in place of 1.
    b.Cell(0, 6, 0, 30);       // never reached
    RecordedPlayer r(b.bytes);
    r.Run(20);
    EXPECT_EQ(r.KeyOnTicks(0xB8), (std::vector<std::int64_t>{11}));
    EXPECT_EQ(r.KeyOnTicks(kB0), (std::vector<std::int64_t>{1, 13}));
    EXPECT_EQ(PatternsPlayed(r), (std::vector<int>{0, 1}));
}

TEST(HscPlayer, NotesKeyOffAndOnWithTheirBlockFrequencyAndDetune) {
    struct Case {
        int note, detune_byte;
        std::uint8_t a0, b0;
    };
    // Note n has block (n - 1) / 12 and semitone (n - 1) % 12, and B0h holds the key-on bit 20h,
    // the block times 4 and the top two F-number bits. Note 3Dh is 61: block 5, semitone 0, so B0h
    // is 20h + 14h + 1 = 35h; detune 3 makes the low byte 6Bh + 3 = 6Eh.
    const Case cases[] = {
        {1, 0x00, 0x6B, 0x21},     // C, block 0
        {12, 0x00, 0xAE, 0x22},    // B, block 0: F-number 2AEh
        {13, 0x00, 0x6B, 0x25},    // C, block 1
        {0x60, 0x00, 0xAE, 0x3E},  // B, block 7
        {1, 0x70, 0x72, 0x21},     // detune 7
        {12, 0xF0, 0xBD, 0x22},    // detune 15; the low nibble is not used
        {6, 0x7F, 0xEC, 0x21},     // 1E5h + 7
        {0x3D, 0x30, 0x6E, 0x35},  // block 5
    };
    for (const Case& c : cases) {
        ModuleBuilder b(1);
        b.Instrument(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.detune_byte});
        b.Cell(0, 0, 0, c.note);
        RecordedPlayer r(b.bytes);
        r.Run(1);
        EXPECT_EQ(r.At(1), (std::vector<RegWrite>{{1, kB0, 0x00}, {1, kA0, c.a0}, {1, kB0, c.b0}}))
            << "note " << c.note;
    }
    // Key-off keeps block and frequency; the next note keys off the old one first.
    ModuleBuilder b(1);
    // Note 25 is C in block 2, B2h = 29h, so the key-off writes 09h. Row 2 writes 09h again before
    // the new frequency: a note keys off with the old block and bits, whether or not the channel
    // is still sounding.
    b.Cell(0, 0, 2, 25).Cell(0, 1, 2, 0x7F).Cell(0, 2, 2, 2);
    RecordedPlayer r(b.bytes);
    r.Run(5);
    EXPECT_EQ(r.At(3), (std::vector<RegWrite>{{3, 0xB2, 0x09}}));
    EXPECT_EQ(r.At(5), (std::vector<RegWrite>{{5, 0xB2, 0x09}, {5, 0xA2, 0x81}, {5, 0xB2, 0x21}}));
}

TEST(HscPlayer, EffectsChangeFrequencyAndLevels) {
    struct Case {
        std::string name;
        int instrument_connection;
        int note;                        // on row 0, with no effect
        std::vector<int> effects;        // one a row from row 1 on, channel 4
        std::vector<RegWrite> last_row;  // writes of the last of those rows
    };
    const std::uint8_t k4 = 0x40 + opl2::kCarrier[4], m4 = 0x40 + opl2::kModulator[4];
    // A level effect sets the attenuation to four times its low digit and keeps the KSL bits: A5h
    // gives 80h + 14h = 94h. Both level registers are written even when only one changes. Slides
    // act on the low frequency byte modulo 256: AEh plus six times 16 is 10Eh, written as 0Eh.
    const Case cases[] = {
        {"slide up by x + 1", 0, 1, {0x10}, {{0, 0xA4, 0x6C}}},
        {"slide up by 16", 0, 1, {0x1F}, {{0, 0xA4, 0x7B}}},
        {"slides add up, without carry",
         0,
         12,
         {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F},
         {{0, 0xA4, 0x0E}}},
        {"slide down by x + 1", 0, 1, {0x20}, {{0, 0xA4, 0x6A}}},
        {"slide down, without borrow",
         0,
         1,
         {0x27, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F, 0x2F},
         {{0, 0xA4, 0xF3}}},
        {"carrier level", 0, 1, {0xA5}, {{0, k4, 0x94}, {0, m4, 0x4C}}},
        {"modulator level", 0, 1, {0xBF}, {{0, k4, 0x8C}, {0, m4, 0x7C}}},
        {"level, FM: carrier only", 0, 1, {0xC2}, {{0, k4, 0x88}, {0, m4, 0x4C}}},
        {"level, additive: both", 1, 1, {0xC2}, {{0, k4, 0x88}, {0, m4, 0x48}}},
        {"A0h is loudest", 0, 1, {0xA0}, {{0, k4, 0x80}, {0, m4, 0x4C}}},
        {"unknown effects do nothing", 0, 1, {0x02}, {}},
        {"unknown 3xh", 0, 1, {0x35}, {}},
        {"unknown Dxh", 0, 1, {0xD1}, {}},
        {"unknown Exh", 0, 1, {0xE7}, {}},
    };
    for (const Case& c : cases) {
        ModuleBuilder b(1);
        // Carrier: KSL 2, level 0Ch; modulator: KSL 1, level 0Ch.
        b.Instrument(4, {0, 0, 0x8C, 0x4C, 0, 0, 0, 0, c.instrument_connection, 0, 0, 0});
        b.Cell(0, 0, 4, c.note);
        for (std::size_t i = 0; i < c.effects.size(); ++i)
            b.Cell(0, static_cast<int>(i) + 1, 4, 0, c.effects[i]);
        RecordedPlayer r(b.bytes);
        // The tick of the last effect's row: six effects end on row 6, which plays on tick 13. The
        // expected writes are listed with tick 0 and get this one below, since it depends on the
        // number of effects.
        const std::int64_t last = 1 + 2 * static_cast<std::int64_t>(c.effects.size());
        r.Run(last);
        std::vector<RegWrite> expected = c.last_row;
        for (RegWrite& w : expected) w.tick = last;
        EXPECT_EQ(r.At(last), expected) << c.name;
    }
}

TEST(HscPlayer, SlidesLeaveTheUpperFrequencyBitsAlone) {
    struct Case {
        int note, slide;
        std::uint8_t key_off;  // B0h after the slides wrapped: block and F-number bits 9-8
    };
    // Eight slides of 16 move the low byte by 80h and past its end in all three cases. Slides
    // write only A0h, so the key-off on row 9, tick 19, is what reveals the upper bits the player
    // has kept. With a carry, note 12 would go from 2AEh to 32Eh and show 03h instead of 02h.
    const Case cases[] = {{12, 0x1F, 0x02}, {1, 0x2F, 0x01}, {13, 0x2F, 0x05}};
    for (const Case& c : cases) {
        ModuleBuilder b(1);
        b.Cell(0, 0, 0, c.note);
        for (int row = 1; row <= 8; ++row) b.Cell(0, row, 0, 0, c.slide);
        b.Cell(0, 9, 0, 0x7F);
        RecordedPlayer r(b.bytes);
        r.Run(19);
        EXPECT_EQ(r.At(19), (std::vector<RegWrite>{{19, kB0, c.key_off}})) << c.note;
    }
}

TEST(HscPlayer, EffectActsAfterTheCellsNote) {
    ModuleBuilder b(1);
    b.Instrument(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20});
    // The detuned low byte is 6Bh + 2 = 6Dh and the slide makes it 71h. In the other order the
    // note would overwrite the slide.
    b.Cell(0, 0, 0, 1, 0x13);  // note C with detune 2, then slide up 4
    RecordedPlayer r(b.bytes);
    r.Run(1);
    EXPECT_EQ(r.At(1), (std::vector<RegWrite>{
                           {1, kB0, 0x00}, {1, kA0, 0x6D}, {1, kB0, 0x21}, {1, kA0, 0x71}}));
}

TEST(HscPlayer, InstrumentChangeLoadsWithoutANoteAndOnlyWhenNew) {
    ModuleBuilder b(1);
    b.Instrument(3, {0x11, 0x12, 0x93, 0x54, 0x15, 0x16, 0x17, 0x18, 0x0B, 0x02, 0x03, 0x50});
    // A note byte of exactly 80h turns the second byte from an effect into an instrument number.
    // Had F3h on row 3 counted as a speed, that row would last four ticks and row 4 would play on
    // tick 11, not 9. The note there also shows which instrument is current: instrument 3 has
    // detune 5 and would give 70h instead of 6Bh.
    b.Cell(0, 0, 2, 5);           // a note sounds on channel 2 first
    b.Cell(0, 1, 2, 0x80, 0x83);  // instrument 3; bit 7 of the byte is not part of it
    b.Cell(0, 2, 2, 0x80, 0x03);  // already loaded: nothing
    b.Cell(0, 3, 2, 0x80, 0xF3);  // instrument 73h (empty), not a speed effect
    b.Cell(0, 4, 2, 1);           // the note uses instrument 73h's detune 0
    RecordedPlayer r(b.bytes);
    r.Run(9);
    const std::uint8_t k = opl2::kCarrier[2], m = opl2::kModulator[2];
    EXPECT_EQ(r.At(3), (std::vector<RegWrite>{{3, 0xB2, 0x01},
                                              {3, static_cast<std::uint8_t>(0x20 + k), 0x11},
                                              {3, static_cast<std::uint8_t>(0x20 + m), 0x12},
                                              {3, static_cast<std::uint8_t>(0x40 + k), 0x93},
                                              {3, static_cast<std::uint8_t>(0x40 + m), 0x54},
                                              {3, static_cast<std::uint8_t>(0x60 + k), 0x15},
                                              {3, static_cast<std::uint8_t>(0x60 + m), 0x16},
                                              {3, static_cast<std::uint8_t>(0x80 + k), 0x17},
                                              {3, static_cast<std::uint8_t>(0x80 + m), 0x18},
                                              {3, 0xC2, 0x0B},
                                              {3, static_cast<std::uint8_t>(0xE0 + k), 0x02},
                                              {3, static_cast<std::uint8_t>(0xE0 + m), 0x03}}));
    EXPECT_TRUE(r.At(5).empty());
    EXPECT_EQ(r.At(7).size(), 12u);
    EXPECT_EQ(r.At(7).front(), (RegWrite{7, 0xB2, 0x01}));
    // Speed stayed 2: row 4 on tick 9, and its note is undetuned.
    EXPECT_EQ(r.At(9), (std::vector<RegWrite>{{9, 0xB2, 0x01}, {9, 0xA2, 0x6B}, {9, 0xB2, 0x21}}));
    EXPECT_TRUE(r.KeyOnTicks(0xB2) == (std::vector<std::int64_t>{1, 9}));
}

TEST(HscPlayer, FadeReachesTheQuietestSettingAfter63TicksWhileNotesGoOn) {
    ModuleBuilder b(1);
    // Channel 0 FM (carrier level 10h, KSL 1), channel 1 additive (levels 00h and 20h).
    b.Instrument(0, {0, 0, 0x50, 0x08, 0, 0, 0, 0, 0, 0, 0, 0});
    b.Instrument(1, {0, 0, 0x00, 0xA0, 0, 0, 0, 0, 1, 0, 0, 0});
    for (int row = 0; row < 64; row += 4) b.Cell(0, row, 0, 1 + row / 4);
    b.Cell(0, 20, 1, 0, 0xA0);  // a level effect during the fade is faded too
    RecordedPlayer r(b.bytes);
    r.Run(10);
    r.player.Fade();
    r.Run(80);
    // The value a register holds at the end of a tick. Writes are recorded in time order, so the
    // last match wins; -1 means it was not written yet.
    auto level_at = [&](std::int64_t tick, std::uint8_t reg) {
        int v = -1;
        for (const RegWrite& w : r.out.writes)
            if (w.tick <= tick && w.reg == reg) v = w.value;
        return v;
    };
    const std::uint8_t c0 = 0x40 + opl2::kCarrier[0], m0 = 0x40 + opl2::kModulator[0];
    const std::uint8_t c1 = 0x40 + opl2::kCarrier[1], m1 = 0x40 + opl2::kModulator[1];
    // Fade is called after tick 10, so step f belongs to tick 10 + f. The loudness left, 63 minus
    // the level, shrinks by (63 - f) / 63, rounded down: level 10h at step 21 leaves 47 * 42 / 63
    // = 31, so the level is 32 and the register 60h with its KSL bit. An additive channel's
    // modulator is heard directly and must fade as well, while an FM modulator only shapes the
    // tone.
    for (int f = 0; f <= 63; ++f) {
        const std::int64_t tick = 10 + f;
        EXPECT_EQ(level_at(tick, c0), 0x40 | (63 - (63 - 0x10) * (63 - f) / 63)) << f;
        EXPECT_EQ(level_at(tick, m0), 0x08) << "an FM modulator keeps its level";
        EXPECT_EQ(level_at(tick, c1), 63 - 63 * (63 - f) / 63) << f;
        EXPECT_EQ(level_at(tick, m1), 0x80 | (63 - (63 - 0x20) * (63 - f) / 63)) << f;
    }
    EXPECT_EQ(level_at(73, c0), 0x7F);
    EXPECT_EQ(level_at(80, c1), 0x3F);
    EXPECT_EQ(r.player.fade_step(), 63);
    // Notes went on through the fade and after it, and nothing rewrote the levels once quiet.
    const auto keyons = r.KeyOnTicks(kB0);
    // Notes start every eight ticks from tick 1, and the two runs end on tick 90, which leaves
    // ticks 81 and 89 after the fade.
    EXPECT_EQ(std::count_if(keyons.begin(), keyons.end(), [](auto t) { return t > 73; }), 2);
    for (const RegWrite& w : r.out.writes)
        if (w.tick > 73) {
            EXPECT_TRUE(w.reg < 0x40 || w.reg > 0x55) << int(w.reg);
        }
    // A new start ends the fade.
    r.player.Start(b.bytes);
    EXPECT_EQ(r.player.fade_step(), 0);
}

TEST(HscPlayer, BrokenModulesPlayWithoutReadingOutsideTheirBytes) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    // 1587 bytes are 600h of instruments and 51 order positions; a pattern adds 1152, which is 64
    // rows of nine channels with two bytes each. The sizes here stop short of these borders, on
    // them or between them.
    std::vector<Case> cases = {
        {"empty", {}},
        {"one byte", {0x80}},
        {"no order list", std::vector<std::uint8_t>(1000, 0x61)},
        {"no pattern", std::vector<std::uint8_t>(1587, 0x00)},
        {"half a pattern", std::vector<std::uint8_t>(1587 + 600, 0x01)},
        {"a size between patterns", std::vector<std::uint8_t>(1587 + 1152 + 7, 0x10)},
        {"markers only", std::vector<std::uint8_t>(1587 + 1152, 0x80)},
        {"all FFh", std::vector<std::uint8_t>(1587 + 1152, 0xFF)},
    };
    {
        ModuleBuilder b(1);
        b.Orders({0, 7, 0x7F, 0xFF});  // patterns 7 and 7Fh are missing
        cases.push_back({"missing patterns", b.bytes});
    }
    {
        ModuleBuilder b(1);
        // Cell numbers run from 0 to 575, so the note bytes go through 61h to FFh more than three
        // times, key-off 7Fh and instrument byte 80h among them.
        for (int row = 0; row < 64; ++row)
            for (int c = 0; c < 9; ++c) b.Cell(0, row, c, 0x61 + (row * 9 + c) % 0x9F, row * 9 + c);
        cases.push_back({"unknown notes and effects", b.bytes});
    }
    for (const Case& c : cases) {
        // A copy of exactly the module's size, so a read past it is a fault the sanitizers see.
        const auto heap = std::make_unique<std::uint8_t[]>(c.bytes.size() + 1);
        std::copy(c.bytes.begin(), c.bytes.end(), heap.get());
        testing_support::RecordingWriter out;
        music::HscPlayer player(out);
        player.Start({heap.get(), c.bytes.size()});
        for (int i = 0; i < 3000; ++i) player.Tick();
        EXPECT_GE(player.position(), -1) << c.name;
        EXPECT_LT(player.position(), 51) << c.name;
        EXPECT_GE(music::PassTicks({heap.get(), c.bytes.size()}), 1) << c.name;
    }
}

TEST(HscPlayer, UnknownNotesSoundNothing) {
    // 81h, C0h and FFh have bit 7 set like the instrument byte 80h but must not load anything. The
    // slide of 6 starts from the frequency that Start cleared, hence 06h.
    for (int note : {0x61, 0x70, 0x7E, 0x81, 0xC0, 0xFF}) {
        ModuleBuilder b(1);
        b.Cell(0, 0, 0, note, 0x15);
        RecordedPlayer r(b.bytes);
        r.Run(1);
        EXPECT_EQ(r.At(1), (std::vector<RegWrite>{{1, kA0, 0x06}})) << note << ": only the slide";
    }
}

TEST(PassTicks, CountsOnePassThroughTheOrderList) {
    struct Case {
        std::string name;
        std::vector<int> orders;
        std::vector<std::pair<int, int>> speed_rows;  // (row, effect) in pattern 1
        std::int64_t ticks;
    };
    // In the speed case pattern 0 takes 128 ticks, then pattern 1 has 48 rows of 4 and 16 rows of
    // 2, 352 in all. In the last case 63 rows of 2 and a final row of 8 make 134, so a speed set
    // on the last row still stretches that row.
    const Case cases[] = {
        {"nineteen positions at speed 2",
         {0, 1, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 4, 4, 5, 5, 6, 6, 7},
         {},
         2432},
        {"one pattern", {0}, {}, 128},
        {"a jump back ends the pass", {0, 1, 2, 0x81}, {}, 3 * 128},
        {"speed changes", {0, 1}, {{0, 0xF3}, {48, 0xF1}}, 128 + 48 * 4 + 16 * 2},
        {"a speed effect on the last row", {1}, {{63, 0xF7}}, 63 * 2 + 8},
    };
    for (const Case& c : cases) {
        ModuleBuilder b(8);
        // The 51 order positions are set to FFh first, so the list ends right after the entries
        // copied in below.
        std::fill(b.bytes.begin() + 0x600, b.bytes.begin() + 0x633, 0xFF);
        for (std::size_t p = 0; p < c.orders.size(); ++p)
            b.bytes[0x600 + p] = static_cast<std::uint8_t>(c.orders[p]);
        for (auto [row, effect] : c.speed_rows) b.Cell(1, row, 0, 0, effect);
        EXPECT_EQ(music::PassTicks(b.bytes), c.ticks) << c.name;
    }
}

}  // namespace
