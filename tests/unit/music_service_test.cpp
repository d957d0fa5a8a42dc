/*
 * Checks, on register writes and samples, that songs, fades and the tick routine keep to the timer
 * tick, and that sound made from a stream does not depend on how it is asked for. The service
 * tests put a recording card into the harness's machine, start a one-song fixture, let virtual
 * time pass and read back what was written and when. One of them ticks the service from a real
 * second thread instead. The stream tests need no harness: they run ticks from the frames a stream
 * has made and compare whole runs with each other.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "harness.h"
#include "hsc_fixture.h"
#include "music/music.h"
#include "pc/clock.h"
#include "pc/fm_chip.h"
#include "pc/opl2_chip.h"
#include "pc/sound_stream.h"
#include "screen/console.h"

namespace {

using testing_support::Harness;
using testing_support::ModuleBuilder;

// A card that records every register write with the machine's time; safe from any thread.
struct RecordingCard : pc::FmChip {
    struct Write {
        pc::Time at;
        std::uint8_t reg, value;
    };
    void WritePort(std::uint16_t port, std::uint8_t value, pc::Time now) override {
        std::lock_guard lock(mutex);
        // A data write goes to the register last selected: 0xB0 to the address port and then 0x31
        // to the data port records one write of 0x31 to 0xB0. Selecting alone records nothing.
        if (port == pc::kPortAdlibAddress) address = value;
        if (port == pc::kPortAdlibData) writes.push_back({now, address, value});
    }
    std::uint8_t ReadPort(std::uint16_t, pc::Time) override { return 0; }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return writes.size();
    }
    // Bit 0x20 of registers 0xB0 to 0xB8 is key-on, so key-off writes are left out. Unlike Count,
    // this takes no lock: call it only while no other thread can write.
    std::vector<pc::Time> KeyOnTimes(std::uint8_t reg) {
        std::vector<pc::Time> t;
        for (const Write& w : writes)
            if (w.reg == reg && (w.value & 0x20)) t.push_back(w.at);
        return t;
    }
    std::mutex mutex;
    std::uint8_t address = 0;
    std::vector<Write> writes;
};

struct ServiceTest : ::testing::Test {
    RecordingCard card;  // outlives the harness, whose end stops the music
    Harness h;
    ModuleBuilder song{1};
    ServiceTest() {
        h.machine.fm = &card;
        // Every row has a note, so each row played shows up as a key-on. Rows 0 to 11 get 1 to 12,
        // and row 12 starts again at 1.
        for (int row = 0; row < 64; ++row) song.Cell(0, row, 0, 1 + row % 12);
        // The tick routine is a setting that outlives a song, so each test begins by clearing it.
        music::MusicSetTickRoutine(false, nullptr);
    }
    // The first tick strictly after t.
    static pc::Time TickAfter(pc::Time t) {
        // Ticks starting at t itself are passed over, so feeding the result back in moves on by
        // exactly one tick.
        std::int64_t k = 0;
        while (pc::TimerTickStart(k) <= t) ++k;
        return pc::TimerTickStart(k);
    }
};

TEST_F(ServiceTest, RowsPlayOnTheTimerTickOfVirtualTime) {
    screen::ConsoleDelay(100);
    const pc::Time start = h.host.Now();
    music::MusicStart(song.bytes);
    ASSERT_FALSE(card.writes.empty());
    EXPECT_EQ(card.writes.front().at, start) << "MusicStart writes at once";
    screen::ConsoleDelay(1000);
    const auto keyons = card.KeyOnTimes(0xB0);
    // A second has about 18.2 ticks; with rows on the 1st, 3rd and so on up to the 17th, at least
    // nine rows fall in it.
    ASSERT_GE(keyons.size(), 9u);
    const pc::Time first = TickAfter(start);
    for (std::size_t i = 0; i < keyons.size(); ++i) {
        // Speed 2: a row every second tick, the first on the first tick.
        pc::Time expected = first;
        // Row i comes 2 * i ticks after the first: row 3 is six steps on. Stepping from tick to
        // tick keeps the expectation exact where a fixed interval might round.
        for (std::size_t j = 0; j < 2 * i; ++j) expected = TickAfter(expected);
        EXPECT_EQ(keyons[i], expected) << "row " << i;
    }
}

std::atomic<int> routine_calls{0};
std::atomic<std::size_t> writes_seen_by_routine{0};
// The routine takes no arguments and so finds the card here. Set this before enabling the routine,
// which reads through it unchecked.
RecordingCard* routine_card = nullptr;
void CountingRoutine() {
    ++routine_calls;
    writes_seen_by_routine = routine_card->writes.size();
}

TEST_F(ServiceTest, TickRoutineRunsAfterTheMusicWhileASongPlays) {
    routine_calls = 0;
    routine_card = &card;
    music::MusicSetTickRoutine(true, &CountingRoutine);
    screen::ConsoleDelay(500);
    EXPECT_EQ(routine_calls, 0) << "no song, no tick";

    music::MusicStart(song.bytes);
    const std::size_t after_start = card.writes.size();
    h.host.WaitUntil(TickAfter(h.host.Now()));
    EXPECT_EQ(routine_calls, 1);
    // Had the routine run ahead of the music in this tick, it would have seen after_start itself,
    // without the three writes of row 0.
    EXPECT_EQ(writes_seen_by_routine, after_start + 3) << "row 0's note came first";

    music::MusicStart(song.bytes);  // the setting outlives a new start
    h.host.WaitUntil(TickAfter(h.host.Now()));
    EXPECT_EQ(routine_calls, 2);

    // The flag alone turns the routine off, even with a routine passed along.
    music::MusicSetTickRoutine(false, &CountingRoutine);
    h.host.WaitUntil(TickAfter(h.host.Now()));
    EXPECT_EQ(routine_calls, 2);

    // Turned on again before the stop, so that only the missing song can explain the silence.
    music::MusicSetTickRoutine(true, &CountingRoutine);
    music::MusicStop();
    screen::ConsoleDelay(500);
    EXPECT_EQ(routine_calls, 2) << "released with the tick";
    // The card goes away with the fixture, so no routine that reads it may stay set.
    music::MusicSetTickRoutine(false, nullptr);
}

TEST_F(ServiceTest, StopSilencesTheChipAndNothingFollows) {
    music::MusicStop();
    EXPECT_TRUE(card.writes.empty()) << "idle: nothing happens";
    music::MusicFade();
    EXPECT_TRUE(card.writes.empty());

    music::MusicStart(song.bytes);
    screen::ConsoleDelay(300);
    const std::size_t before = card.writes.size();
    music::MusicStop();
    std::uint8_t regs[256];
    // 0xAA fails each check below, so a register the stop never wrote is caught: its bit 0x20 is
    // set, it is not 0x3F, and its low four bits are 0x0A.
    for (int r = 0; r < 256; ++r) regs[r] = 0xAA;
    for (std::size_t i = before; i < card.writes.size(); ++i)
        regs[card.writes[i].reg] = card.writes[i].value;
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(regs[0xB0 + c] & 0x20, 0) << "channel " << c << " keyed off";
        for (std::uint8_t op : {pc::opl2::kCarrier[c], pc::opl2::kModulator[c]}) {
            EXPECT_EQ(regs[0x40 + op], 0x3F) << "operator " << int(op) << " quietest";
            EXPECT_EQ(regs[0x80 + op] & 0x0F, 0x0F) << "released at once";
        }
    }
    const std::size_t stopped = card.writes.size();
    screen::ConsoleDelay(1000);
    music::MusicStop();
    EXPECT_EQ(card.writes.size(), stopped);
}

TEST_F(ServiceTest, StartStopsTheSongThatPlaysAndEndsAFade) {
    music::MusicStart(song.bytes);
    music::MusicFade();
    screen::ConsoleDelay(500);
    const std::size_t before = card.writes.size();
    music::MusicStart(song.bytes);
    // Also guarantees that the entry at index before exists for the two checks that follow.
    ASSERT_GT(card.writes.size(), before + 9);
    EXPECT_EQ(card.writes[before].reg, 0xB0);
    EXPECT_EQ(card.writes[before].value, 0x00) << "the old song is stopped first";
    // A new start plays at full level: no level write of a fade follows.
    const std::size_t started = card.writes.size();
    // Only writes made after MusicStart returned are looked at, so levels set by the start itself
    // do not count.
    screen::ConsoleDelay(200);
    for (std::size_t i = started; i < card.writes.size(); ++i)
        EXPECT_FALSE(card.writes[i].reg >= 0x40 && card.writes[i].reg <= 0x55);
}

TEST_F(ServiceTest, FadeTakes63TicksToTheQuietestSetting) {
    music::MusicStart(song.bytes);
    screen::ConsoleDelay(300);
    music::MusicFade();
    const pc::Time faded_from = h.host.Now();
    pc::Time t = faded_from;
    for (int i = 0; i < 63; ++i) t = TickAfter(t);
    // Just short of the 63rd tick, so 62 have run since the fade began.
    h.host.WaitUntil(t - 1);
    // The last write wins, which gives the register's present content, or -1 if it was never
    // written.
    auto last_level = [&](std::uint8_t reg) {
        int v = -1;
        for (const auto& w : card.writes)
            if (w.reg == reg) v = w.value;
        return v;
    };
    // The low six bits are attenuation, 0 loudest and 0x3F quietest. A register never written
    // gives -1, whose low bits are 0x3F too, so that fails here as well.
    EXPECT_NE(last_level(0x43) & 0x3F, 0x3F) << "62 ticks: not yet";
    h.host.WaitUntil(t);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(last_level(0x40 + pc::opl2::kCarrier[c]) & 0x3F, 0x3F) << "channel " << c;
    const auto keyons = card.KeyOnTimes(0xB0);
    EXPECT_GT(keyons.back(), faded_from) << "the song goes on";
}

TEST_F(ServiceTest, NoTickWorkFollowsStopFromAnotherThread) {
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done) music::MusicTimerTick();
    });
    for (int round = 0; round < 50; ++round) {
        music::MusicStart(song.bytes);
        const std::size_t started = card.Count();
        while (card.Count() < started + 300) std::this_thread::yield();
        // Odd rounds stop a song that is fading, even rounds one at full level.
        if (round % 2) music::MusicFade();
        music::MusicStop();
        const std::size_t stopped = card.Count();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        // MusicStop must not return while a tick is still writing, and later ticks must find no
        // song; either failure would raise the count during the sleep.
        ASSERT_EQ(card.Count(), stopped) << "round " << round;
    }
    // The ticker leaves its loop only on this flag, so it has to be set before the join.
    done = true;
    ticker.join();
}

TEST(SoundStream, TicksFallOnExactSamplesWhateverTheBufferSize) {
    struct Run {
        std::vector<std::int16_t> samples;
        std::vector<std::int64_t> tick_frames;
    };
    auto run = [](int rate, const std::vector<int>& chunks) {
        pc::Opl2Chip chip(rate);
        Run r;
        // The callback needs the stream it is itself passed to, so it goes through a pointer
        // filled in afterwards; no tick may come before that.
        pc::SoundStream* self = nullptr;
        pc::SoundStream stream(chip, [&] {
            r.tick_frames.push_back(self->frames());
            // Each tick keys a note so that the sound depends on when the tick came.
            chip.WritePort(0x388, 0x43, 0);
            chip.WritePort(0x389, 0x00, 0);
            chip.WritePort(0x388, 0x63, 0);
            chip.WritePort(0x389, 0xF0, 0);
            chip.WritePort(0x388, 0xA0, 0);
            chip.WritePort(0x389, static_cast<std::uint8_t>(r.tick_frames.size() * 37), 0);
            chip.WritePort(0x388, 0xB0, 0);
            // The two values differ only in the key-on bit 0x20: odd ticks start the note, even
            // ticks release it.
            chip.WritePort(0x389, r.tick_frames.size() % 2 ? 0x31 : 0x11, 0);
        });
        self = &stream;
        for (int n : chunks) {
            std::vector<std::int16_t> buffer(2 * n);
            stream.Fill(buffer.data(), n);
            r.samples.insert(r.samples.end(), buffer.begin(), buffer.end());
        }
        return r;
    };
    const Run whole = run(48'000, {48'000});
    ASSERT_EQ(whole.tick_frames.size(), 18u);
    // The fraction must carry over from tick to tick. One tick is about 2636.42 frames, so tick 3
    // falls at frame 7909, not at 3 * 2636 = 7908.
    for (std::size_t k = 1; k <= whole.tick_frames.size(); ++k)
        EXPECT_EQ(whole.tick_frames[k - 1],
                  static_cast<std::int64_t>(k) * 48'000 * 65'536 / 1'193'182);
    std::vector<int> odd;
    // Sizes run 1, 4, 13, 40, 121, 364, 72 and so on, between 1 and 1021 and never 0, so ticks
    // land inside buffers as well as between them.
    for (int left = 48'000, n = 1; left > 0; n = n * 3 % 1021 + 1) {
        odd.push_back(std::min(n, left));
        left -= odd.back();
    }
    const Run chunked = run(48'000, odd);
    EXPECT_EQ(chunked.tick_frames, whole.tick_frames);
    EXPECT_EQ(chunked.samples, whole.samples);
    // At the chip's own rate, 49716 Hz, the 18th tick comes at frame 49151.
    EXPECT_EQ(run(49'716, {49'716}).tick_frames.back(), 18LL * 49'716 * 65'536 / 1'193'182);
}

// A host whose chip sounds elsewhere (the page's audio worklet) runs the ticks alone, on a chip
// of ports only, and notes each register write with the frame it comes before; a whole chip
// given those writes at those frames makes the very samples the stream makes itself.
TEST(SoundStream, TicksAloneGiveTheWritesAtTheFramesTheStreamHearsThem) {
    constexpr int kRate = 44'100;
    // The writes depend on k alone, so two streams that count their ticks alike send the same
    // ones.
    auto song = [](pc::FmChip& chip, std::int64_t k) {
        const std::uint8_t writes[][2] = {{0x63, 0xF0},
                                          {0xA0, static_cast<std::uint8_t>(k * 37)},
                                          {0xB0, static_cast<std::uint8_t>(k % 2 ? 0x31 : 0x11)}};
        for (const auto& [reg, value] : writes) {
            chip.WritePort(0x388, reg, 0);
            chip.WritePort(0x389, value, 0);
        }
    };

    pc::Opl2Chip whole(kRate);
    std::int64_t heard_ticks = 0;
    pc::SoundStream heard(whole, [&] { song(whole, ++heard_ticks); });
    std::vector<std::int16_t> expected(2 * kRate);
    heard.Fill(expected.data(), kRate);

    struct Write {
        std::int64_t frame;
        std::uint16_t port;
        std::uint8_t value;
    };
    // The card in front of the ports notes the writes, as the page's does.
    class Noting : public pc::FmChip {
      public:
        void WritePort(std::uint16_t port, std::uint8_t value, pc::Time now) override {
            ports.WritePort(port, value, now);
            writes.push_back({stream->frames(), port, value});
        }
        std::uint8_t ReadPort(std::uint16_t port, pc::Time now) override {
            return ports.ReadPort(port, now);
        }
        pc::Opl2Chip ports{kRate, pc::Opl2Chip::Part::kPortsOnly};
        const pc::SoundStream* stream = nullptr;
        std::vector<Write> writes;
    };
    Noting card;
    std::int64_t ticks = 0;
    pc::SoundStream alone(card.ports, [&] { song(card, ++ticks); });
    // Each write is noted with this stream's frame, so the pointer must be set before the first
    // Advance.
    card.stream = &alone;
    // 43 steps of 1024 and a last one of 68 make up the 44100 frames.
    for (int left = kRate; left > 0; left -= 1024) alone.Advance(std::min(left, 1024));
    EXPECT_EQ(alone.ticks(), heard.ticks());

    pc::Opl2Chip replayed(kRate);
    std::vector<std::int16_t> samples(2 * kRate);
    std::int64_t frame = 0;
    std::size_t next = 0;
    while (frame < kRate) {
        for (; next < card.writes.size() && card.writes[next].frame <= frame; ++next)
            replayed.WritePort(card.writes[next].port, card.writes[next].value, 0);
        // Writes due by now have been made, so the next lies ahead and every round moves on. The
        // first stretch is 2422 frames, up to the first tick; after the last write the rest is
        // rendered in one go.
        const std::int64_t until = next < card.writes.size() ? card.writes[next].frame : kRate;
        replayed.Render(&samples[2 * frame], static_cast<int>(until - frame));
        frame = until;
    }
    EXPECT_EQ(samples, expected);
}

}  // namespace
