/*
 * Builds HSC module images byte by byte and logs the register writes that playing them causes,
 * each stamped with its tick. A test chains the builder's calls, hands the finished bytes to a
 * recorded player, runs it for some ticks and then queries the log. The song is started in that
 * player's constructor at tick 0, which keeps those writes apart from the ones made by ticks,
 * counted from 1.
 */
#pragma once
// Small HSC modules built by the tests, and a record of the chip writes they cause.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "music/hsc_module.h"
#include "music/hsc_player.h"

namespace testing_support {

struct ModuleBuilder {
    using M = music::HscModule;
    std::vector<std::uint8_t> bytes;

    explicit ModuleBuilder(int patterns)
        : bytes(M::kPatternOffset + static_cast<std::size_t>(patterns) * M::kPatternBytes, 0) {
        // Pattern 0 once, then the end of the song.
        for (int p = 1; p < M::kPositions; ++p) bytes[M::kOrderOffset + p] = M::kEndOfSong;
    }
    // Fills the order list from position 0. Later positions keep what they had, so {0, 1} on a
    // fresh builder ends the song at position 2. The list's length is not checked.
    ModuleBuilder& Orders(std::initializer_list<int> list) {
        int p = 0;
        for (int v : list) bytes[M::kOrderOffset + p++] = static_cast<std::uint8_t>(v);
        return *this;
    }
    ModuleBuilder& Instrument(int i, std::initializer_list<int> record) {
        int f = 0;
        for (int v : record) bytes[i * M::kInstrumentBytes + f++] = static_cast<std::uint8_t>(v);
        return *this;
    }
    // Rows follow one another, each with two bytes per channel: note, then effect. Leaving out the
    // effect writes 0 over an earlier one.
    ModuleBuilder& Cell(int pattern, int row, int channel, int note, int effect = 0) {
        const std::size_t at = M::kPatternOffset +
                               static_cast<std::size_t>(pattern) * M::kPatternBytes +
                               row * M::kChannels * 2 + channel * 2;
        bytes[at] = static_cast<std::uint8_t>(note);
        bytes[at + 1] = static_cast<std::uint8_t>(effect);
        return *this;
    }
};

struct RegWrite {
    std::int64_t tick;  // 0: Start
    std::uint8_t reg, value;
    friend bool operator==(const RegWrite&, const RegWrite&) = default;
    friend std::ostream& operator<<(std::ostream& os, const RegWrite& w) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld %02X %02X", static_cast<long long>(w.tick), w.reg,
                      w.value);
        return os << text;
    }
};

struct RecordingWriter : music::OplWriter {
    std::int64_t tick = 0;
    std::vector<RegWrite> writes;
    void Write(std::uint8_t reg, std::uint8_t value) override {
        writes.push_back({tick, reg, value});
    }
};

// A player with its writes recorded tick by tick.
struct RecordedPlayer {
    // Must stay declared before player: members are built in declaration order, and player is
    // given this one.
    RecordingWriter out;
    music::HscPlayer player{out};

    explicit RecordedPlayer(const std::vector<std::uint8_t>& module) { player.Start(module); }
    void Run(std::int64_t ticks) {
        for (std::int64_t i = 0; i < ticks; ++i) {
            // Counted before the call, so the first Tick's writes carry 1 and not Start's 0.
            ++out.tick;
            player.Tick();
        }
    }
    std::vector<RegWrite> At(std::int64_t tick) const {
        std::vector<RegWrite> w;
        for (const RegWrite& x : out.writes)
            if (x.tick == tick) w.push_back(x);
        return w;
    }
    // Ticks at which a write of `reg` had the key-on bit set.
    std::vector<std::int64_t> KeyOnTicks(std::uint8_t reg) const {
        std::vector<std::int64_t> t;
        // Two such writes within one tick list that tick twice.
        for (const RegWrite& x : out.writes)
            if (x.reg == reg && (x.value & 0x20) && x.tick > 0) t.push_back(x.tick);
        return t;
    }
};

}  // namespace testing_support
