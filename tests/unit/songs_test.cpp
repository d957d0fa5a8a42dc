// The two built-in songs checked against the properties they were composed to: layout, order
// lists, instruments, the effects they may use and the length of one pass. How they sound when
// played is checked with the renderer's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "music/hsc_player.h"

namespace {

// The module layout: 128 instrument records of 12 bytes, a 51-byte order list, then patterns of
// 64 rows x 9 cells of (note, effect).
constexpr std::size_t kRecordSize = 12, kRecords = 128, kOrderLength = 51;
constexpr std::size_t kOrderStart = kRecordSize * kRecords;
// The order list starts at byte 1536 and the patterns at 1587. A pattern comes to 1152 bytes, so a
// module of 8 patterns is 1587 + 8 * 1152 = 10803 bytes long.
constexpr std::size_t kPatternStart = kOrderStart + kOrderLength;
constexpr std::size_t kRows = 64, kChannels = 9, kPatternSize = kRows * kChannels * 2;
constexpr std::uint8_t kKeyOff = 0x7F, kInstrumentChange = 0x80, kEnd = 0xFF;
constexpr std::array<int, 12> kFrequencies = {0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5,
                                              0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};

struct Cell {
    std::uint8_t note, effect;
};

// Reads a module's bytes by the layout above. Nothing here checks bounds, so the size has to be
// right before Order, Record or At is used.
struct Module {
    assets::Bytes bytes;
    std::size_t Patterns() const { return (bytes.size() - kPatternStart) / kPatternSize; }
    const std::uint8_t* Record(int instrument) const { return &bytes[kRecordSize * instrument]; }
    int Detune(int instrument) const { return Record(instrument)[11] >> 4; }
    std::uint8_t Order(std::size_t position) const { return bytes[kOrderStart + position]; }
    Cell At(std::size_t pattern, std::size_t row, std::size_t channel) const {
        // A row is 9 cells of 2 bytes, hence 18: pattern 1, row 2, channel 3 lies at 1587 + 1152 +
        // 36 + 6 = 2781.
        std::size_t at = kPatternStart + kPatternSize * pattern + 18 * row + 2 * channel;
        return {bytes[at], bytes[at + 1]};
    }
};

// Pattern numbers of one pass: from position 0 along the markers until play returns to 0.
std::vector<int> PlayOrder(const Module& m) {
    std::vector<int> played;
    std::size_t position = 0;
    // The guard ends the walk when markers lead round a loop that never touches position 0.
    // Running off the end of the list breaks out as well, and both are reported as a failure.
    for (int guard = 0; guard < 1000; ++guard) {
        std::uint8_t value = m.Order(position);
        if (value >= 0x80) {
            // A marker holds its target in the low seven bits: 91h jumps to position 17. FFh and
            // targets of 49 or more, from B1h up, count as 0, and a jump to 0 is the end of the
            // pass.
            std::size_t target = (value == kEnd || value - 0x80 >= 49) ? 0 : value - 0x80;
            if (target == 0) return played;
            position = target;
            continue;
        }
        played.push_back(value);
        if (++position == kOrderLength) break;
    }
    ADD_FAILURE() << "the order list never loops back to position 0";
    return played;
}

// A cell that sets the speed. The defaulted comparison orders by pattern, row, then effect, which
// std::set needs, and also supplies the equality used to compare whole sets.
struct SpeedChange {
    int pattern, row, effect;
    auto operator<=>(const SpeedChange&) const = default;
};

struct Song {
    const char* name;
    Module module;
    std::size_t size, patterns;
    std::array<std::uint8_t, kOrderLength> order;
    int instruments;      // records 0 to instruments - 1 are defined, the rest are zero
    int detuned, detune;  // records 0 to detuned - 1 carry this detune, the others none; no
                          // check when detuned is 0
    int top_note;
    bool changes;  // instrument changes to instruments 1-10
    bool slides;   // slides 11h-1Fh and 21h-27h
    std::set<SpeedChange> speeds;
    // Ticks of one pass. In FormSong 23 of the 26 positions run 64 rows at 2 ticks, 2944 in all;
    // pattern 9 at 4 ticks gives 256, pattern 10 at 3 gives 192, and pattern 12 gives 48 * 2 + 9 *
    // 4 + 7 * 2 = 146, which makes 3538.
    int pass_ticks;
};

// Builds all 51 entries: fill everywhere, head copied over the front, last put in the final place.
// The head must not be longer than the list. FormSong's last entry, 11h, is not played, as the FFh
// at position 26 ends the pass first.
std::array<std::uint8_t, kOrderLength> OrderList(std::vector<std::uint8_t> head, std::uint8_t fill,
                                                 std::uint8_t last) {
    std::array<std::uint8_t, kOrderLength> list;
    list.fill(fill);
    std::copy(head.begin(), head.end(), list.begin());
    list.back() = last;
    return list;
}

std::vector<Song> Songs() {
    return {
        {"IntroSong",
         {assets::IntroSong()},
         10803,
         8,
         OrderList({0, 1, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 4, 4, 5, 5, 6, 6, 7, kEnd, 3, 3, 6}, kEnd,
                   kEnd),
         9,
         5,
         7,
         85,
         false,
         false,
         {},
         2432},
        {"FormSong",
         {assets::FormSong()},
         16563,
         13,
         OrderList(
             {0, 1, 2, 2, 3, 5, 4, 4, 6, 6, 4, 4, 7, 8, 6, 6, 4, 4, 7, 8, 9, 10, 11, 7, 8, 12},
             kEnd, 0x11),
         11,
         0,
         0,
         73,
         true,
         true,
         {{9, 0, 0xF3}, {10, 0, 0xF2}, {11, 0, 0xF1}, {12, 48, 0xF3}, {12, 57, 0xF1}},
         3538},
    };
}

TEST(Songs, LayoutAndOrderList) {
    for (const Song& s : Songs()) {
        SCOPED_TRACE(s.name);
        // A wrong size has to stop the test here, because the accessors used below index without
        // checks.
        ASSERT_EQ(s.module.bytes.size(), s.size);
        ASSERT_EQ((s.size - kPatternStart) % kPatternSize, 0u);
        EXPECT_EQ(s.module.Patterns(), s.patterns);
        for (std::size_t p = 0; p < kOrderLength; ++p)
            EXPECT_EQ(s.module.Order(p), s.order[p]) << "position " << p;
        // Every pattern is played, and the highest one played is the last stored.
        std::set<int> played;
        // The set drops repeats, so a count equal to the stored patterns together with the highest
        // number shows that no pattern from 0 up is left out.
        for (int p : PlayOrder(s.module)) played.insert(p);
        EXPECT_EQ(played.size(), s.patterns);
        EXPECT_EQ(*played.rbegin(), static_cast<int>(s.patterns) - 1);
    }
}

TEST(Songs, InstrumentsDefinedDetunedAndZeroElsewhere) {
    for (const Song& s : Songs()) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < static_cast<int>(kRecords); ++i) {
            const std::uint8_t* r = s.module.Record(i);
            bool defined = std::any_of(r, r + kRecordSize, [](std::uint8_t b) { return b; });
            EXPECT_EQ(defined, i < s.instruments) << "instrument " << i;
            if (s.detuned > 0) {
                EXPECT_EQ(s.module.Detune(i), i < s.detuned ? s.detune : 0) << "instrument " << i;
            }
            EXPECT_EQ(r[11] & 0x0F, 0) << "instrument " << i;
        }
    }
}

TEST(Songs, NotesEffectsAndInstrumentChanges) {
    for (const Song& s : Songs()) {
        SCOPED_TRACE(s.name);
        int low = 0xFF, high = 0;
        std::set<int> changes;
        std::set<SpeedChange> speeds;
        for (std::size_t p = 0; p < s.patterns; ++p)
            for (std::size_t r = 0; r < kRows; ++r)
                for (std::size_t c = 0; c < kChannels; ++c) {
                    Cell cell = s.module.At(p, r, c);
                    std::string where = "pattern " + std::to_string(p) + " row " +
                                        std::to_string(r) + " channel " + std::to_string(c);
                    // In an instrument change the effect byte is the instrument number, so the
                    // cell must leave before the checks on notes and effects.
                    if (cell.note == kInstrumentChange) {
                        EXPECT_TRUE(s.changes) << where;
                        changes.insert(cell.effect & 0x7F);
                        continue;
                    }
                    if (cell.note != 0 && cell.note != kKeyOff) {
                        EXPECT_LE(cell.note, 0x60) << where;
                        low = std::min<int>(low, cell.note);
                        high = std::max<int>(high, cell.note);
                    }
                    const int e = cell.effect;
                    if (e >= 0xF0) {
                        speeds.insert({static_cast<int>(p), static_cast<int>(r), e});
                    } else if (e != 0) {
                        // Effect 01h, which WalkPass takes as the end of a pattern, fails here
                        // too, so a song that passes plays all 64 rows of its patterns.
                        EXPECT_TRUE(s.slides &&
                                    ((e >= 0x11 && e <= 0x1F) || (e >= 0x21 && e <= 0x27)))
                            << where << " effect " << e;
                    }
                }
        EXPECT_EQ(low, 1);
        EXPECT_EQ(high, s.top_note);
        EXPECT_EQ(speeds, s.speeds);
        if (s.changes) {
            ASSERT_FALSE(changes.empty());
            EXPECT_GE(*changes.begin(), 1);
            EXPECT_EQ(*changes.rbegin(), 10);
            EXPECT_TRUE(changes.count(9)) << "instrument 9 is only reached by a change";
        }
    }
}

// One pass, row by row as the player moves: the ticks each position lasts, and what the pass
// leaves behind for the next one (the speed, the instrument in each channel).
struct Pass {
    std::vector<int> position_ticks;
    int end_speed = 2;
    std::array<int, kChannels> loaded;
};

Pass WalkPass(const Module& m) {
    Pass pass;
    for (std::size_t c = 0; c < kChannels; ++c) pass.loaded[c] = static_cast<int>(c);
    // A reference, so the speed carries over from one pattern to the next and its last value is
    // left in the result.
    int& speed = pass.end_speed;
    for (int p : PlayOrder(m)) {
        int ticks = 0;
        for (std::size_t r = 0; r < kRows; ++r) {
            bool last = false;
            for (std::size_t c = 0; c < kChannels; ++c) {
                Cell cell = m.At(p, r, c);
                if (cell.note == kInstrumentChange) {
                    pass.loaded[c] = cell.effect & 0x7F;
                    continue;
                }
                // The speed in ticks per row is the low digit plus one, F3h giving 4, and it
                // already counts for the row it stands in.
                if (cell.effect >= 0xF0) speed = (cell.effect & 0x0F) + 1;
                if (cell.effect == 0x01) last = true;
            }
            ticks += speed;
            // The row that holds 01h still adds its ticks; only the rows after it are skipped.
            if (last) break;
        }
        pass.position_ticks.push_back(ticks);
    }
    return pass;
}

TEST(Songs, OnePassLengthAndLoopState) {
    for (const Song& s : Songs()) {
        SCOPED_TRACE(s.name);
        const Pass pass = WalkPass(s.module);
        int ticks = 0;
        for (int t : pass.position_ticks) ticks += t;
        EXPECT_EQ(ticks, s.pass_ticks);
        EXPECT_EQ(music::PassTicks(s.module.bytes), s.pass_ticks);
        EXPECT_EQ(pass.end_speed, 2) << "the next pass must start at the starting speed";
        for (std::size_t c = 0; c < kChannels; ++c)
            EXPECT_EQ(pass.loaded[c], static_cast<int>(c)) << "channel " << c;
    }
}

// Slides change only the low 8 bits of the frequency number; a bend that ran past 00h or FFh
// would jump by most of an octave instead of bending, so none may.
TEST(Songs, SlidesStayWithinTheFrequencyLowByte) {
    for (const Song& s : Songs()) {
        SCOPED_TRACE(s.name);
        std::array<int, kChannels> loaded, low;
        for (std::size_t c = 0; c < kChannels; ++c) loaded[c] = static_cast<int>(c);
        low.fill(-1);
        for (int p : PlayOrder(s.module))
            for (std::size_t r = 0; r < kRows; ++r)
                for (std::size_t c = 0; c < kChannels; ++c) {
                    Cell cell = s.module.At(p, r, c);
                    if (cell.note == kInstrumentChange) {
                        loaded[c] = cell.effect & 0x7F;
                        // A slide needs a fresh note after a change; the -1 makes one without it
                        // fail below.
                        low[c] = -1;
                        continue;
                    }
                    // The low byte starts from the note's table value plus the detune of the
                    // loaded instrument. A key-off or an empty cell leaves the bend where it was.
                    if (cell.note >= 1 && cell.note <= 0x60)
                        low[c] = (kFrequencies[(cell.note - 1) % 12] & 0xFF) +
                                 s.module.Detune(loaded[c]);
                    const int kind = cell.effect >> 4, step = (cell.effect & 0x0F) + 1;
                    if (kind != 1 && kind != 2) continue;
                    ASSERT_GE(low[c], 0) << "slide without a note, pattern " << p << " row " << r;
                    // Effect 1xh bends up and 2xh down by the low digit plus one. From note 7,
                    // 202h, with no detune, 21h goes from 2 to 0 and passes, while 22h would reach
                    // -1 and fail.
                    low[c] += kind == 1 ? step : -step;
                    EXPECT_TRUE(low[c] >= 0 && low[c] <= 0xFF)
                        << "pattern " << p << " row " << r << " channel " << c;
                }
    }
}

}  // namespace
