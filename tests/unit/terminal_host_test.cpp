#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "assets/assets.h"
#include "pc/bios_keys.h"
#include "pc/line/signals.h"
#include "pc/terminal/terminal_host.h"

namespace {

using namespace pc::line;
using namespace pc::terminal;
using pc::keys::CharacterKey;

// A host between two pipes: the test types into one and reads the terminal's bytes from the
// other.
struct PipeTerminal {
    int keys[2] = {-1, -1};
    int screen[2] = {-1, -1};
    pc::Machine machine;
    std::unique_ptr<TerminalHost> host;

    explicit PipeTerminal(HostOptions options = {}) {
        EXPECT_EQ(pipe(keys), 0);
        EXPECT_EQ(pipe2(screen, O_NONBLOCK), 0);
        options.in_fd = keys[0];
        options.out_fd = screen[1];
        host = std::make_unique<TerminalHost>(machine, options);
    }
    ~PipeTerminal() {
        host.reset();
        for (int fd : {keys[0], keys[1], screen[0], screen[1]})
            if (fd >= 0) close(fd);
    }
    void Type(std::string_view bytes) {
        ASSERT_EQ(write(keys[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void CloseKeys() {
        close(keys[1]);
        keys[1] = -1;
    }
    std::string Screen() {
        std::string all;
        char buffer[65536];
        ssize_t n;
        while ((n = read(screen[0], buffer, sizeof buffer)) > 0) all.append(buffer, n);
        return all;
    }
    std::vector<std::uint16_t> Keys() {
        std::vector<std::uint16_t> words;
        while (auto w = machine.keyboard.Pop()) words.push_back(*w);
        return words;
    }
    void Settle(pc::Time ms = 5) { host->WaitUntil(host->Now() + pc::Millis(ms)); }
    // One pass of the host's work with no time to wait: the only way on while the machine's
    // clock is held.
    void Pass() { host->WaitUntil(host->Now()); }
};

// Types `bytes` into the terminal after `ms` of real time, from a thread of its own.
std::thread TypeLater(PipeTerminal& t, int ms, std::string bytes) {
    return std::thread([&t, ms, bytes] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        t.Type(bytes);
    });
}

std::vector<std::uint16_t> Words(std::string_view text) {
    std::vector<std::uint16_t> words;
    for (unsigned char c : text) words.push_back(CharacterKey(c));
    return words;
}

TEST(TerminalHost, TypedKeysReachTheBiosBuffer) {
    PipeTerminal t;
    t.Type("ok\x1b[A\r");
    t.host->WaitForKey();
    t.Settle();
    EXPECT_EQ(t.Keys(), (std::vector<std::uint16_t>{CharacterKey('o'), CharacterKey('k'),
                                                    pc::keys::Extended(pc::keys::kScanUp),
                                                    pc::keys::kEnter}));
}

TEST(TerminalHost, ALoneEscArrivesAfterTheShortWait) {
    PipeTerminal t;
    t.Type("\x1b");
    t.host->WaitForKey();
    EXPECT_EQ(t.Keys(), std::vector<std::uint16_t>{pc::keys::kEsc});
}

TEST(TerminalHost, APasteLongerThanTheBufferIsTypedInFull) {
    PipeTerminal t;
    const std::string text = "The quick brown fox jumps over the lazy dog";
    t.Type("\x1b[200~" + text + "\x1b[201~");
    t.host->WaitForKey();
    t.Settle();
    EXPECT_EQ(t.machine.keyboard.Count(), 15);
    std::vector<std::uint16_t> got;
    while (got.size() < text.size()) {
        t.host->WaitForKey();
        got.push_back(*t.machine.keyboard.Pop());
    }
    EXPECT_EQ(got, Words(text));
}

TEST(TerminalHost, CtrlCIsABreakThatDropsTypeAhead) {
    PipeTerminal t;
    t.Type("abcdefghijklmnopqrstuvwxyz\x03");
    t.host->WaitForKey();
    t.Settle();
    EXPECT_TRUE(t.machine.break_pending);
    t.machine.keyboard.Reset();  // as the console does when it acts on the break
    t.machine.break_pending = false;
    t.Settle();
    EXPECT_TRUE(t.machine.keyboard.Empty());
}

TEST(TerminalHost, EndOfInputEndsTheRunAfterTheKeysBeforeIt) {
    PipeTerminal t;
    t.Type("x");
    t.CloseKeys();
    t.host->WaitForKey();
    EXPECT_EQ(t.Keys(), Words("x"));
    try {
        t.host->WaitForKey();
        FAIL() << "the run went on";
    } catch (const pc::RunEnd& end) {
        EXPECT_EQ(end.exit_code, pc::kBreakExitCode);
    }
    EXPECT_THROW(t.Settle(), pc::RunEnd);
}

TEST(TerminalHost, AtMostOneFrameARetrace) {
    PipeTerminal t;
    const pc::Time start = t.host->Now();
    for (int i = 0; i < 300; ++i) {
        t.machine.page[0] = static_cast<std::uint8_t>('a' + i % 26);
        t.host->WaitUntil(t.host->Now() + pc::Millis(i % 3));
    }
    const std::int64_t retraces = pc::RetraceIndexAt(t.host->Now()) - pc::RetraceIndexAt(start);
    EXPECT_GE(t.host->frames_sent(), 2u);
    EXPECT_LE(t.host->frames_sent(), static_cast<std::size_t>(retraces + 1));
    // Nothing changed: nothing sent, however long the wait.
    t.Settle(20);
    t.Screen();
    const std::size_t frames = t.host->frames_sent();
    t.Settle(50);
    EXPECT_EQ(t.host->frames_sent(), frames);
    EXPECT_EQ(t.Screen(), "");
}

// A terminal that does not read: the run goes on at its pace, frames are dropped, and once the
// terminal reads again it gets the latest picture.
TEST(TerminalHost, ASlowTerminalDropsFramesAndCatchesUp) {
    PipeTerminal t;
    fcntl(t.screen[1], F_SETPIPE_SZ, 4096);
    int changes = 0;
    const pc::Time until = t.host->Now() + pc::Millis(300);
    // Each frame recolours every cell, neighbours differently: far more than the pipe holds.
    for (int i = 0; i < pc::kCells; ++i) t.machine.page[2 * i] = 'a' + i % 26;
    while (t.host->Now() < until) {
        for (int i = 0; i < pc::kCells; ++i)
            t.machine.page[2 * i + 1] = static_cast<std::uint8_t>(0x10 + (changes + i) % 7);
        ++changes;
        t.host->WaitUntil(pc::NextRetraceAfter(t.host->Now()));
    }
    EXPECT_GT(changes, 15);
    EXPECT_LT(t.host->frames_sent(), static_cast<std::size_t>(changes) / 2);
    t.machine.page[pc::CellOffset(80, 25)] = 'Z';
    t.machine.page[pc::CellOffset(80, 25) + 1] = 0x1F;  // white on blue, whatever came before
    std::string seen;
    for (int i = 0; i < 100 && seen.find("Z\x1b") == std::string::npos; ++i) {
        seen += t.Screen();
        t.Settle(10);
    }
    EXPECT_NE(seen.find("Z\x1b"), std::string::npos);
}

TEST(TerminalHost, WaitingForAKeyWakesOnTheKey) {
    PipeTerminal t;
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        t.Type("q");
    });
    t.host->WaitForKey();
    typist.join();
    EXPECT_EQ(t.Keys(), Words("q"));
}

TEST(TerminalHost, ASmallTerminalGetsANoticeUntilItGrows) {
    PipeTerminal t;
    t.Settle(20);
    t.Screen();
    t.host->Resize(60, 20);
    t.Pass();
    std::string small = t.Screen();
    EXPECT_NE(small.find("80 x 25"), std::string::npos);
    EXPECT_NE(small.find("This one is 60 x 20."), std::string::npos);
    EXPECT_NE(small.find("Ctrl+C"), std::string::npos);
    // Asked once to grow to the page's size, keeping what is large enough already.
    EXPECT_NE(small.find("\x1b[8;25;80t"), std::string::npos);
    t.host->Resize(90, 24);
    t.Pass();
    small = t.Screen();
    EXPECT_NE(small.find("This one is 90 x 24."), std::string::npos);
    EXPECT_EQ(small.find("\x1b[8;"), std::string::npos);
    t.machine.page[0] = 'W';
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t.Pass();
    EXPECT_EQ(t.Screen(), "");
    t.host->Resize(100, 30);
    t.Settle(20);
    const std::string grown = t.Screen();
    EXPECT_NE(grown.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(grown.find('W'), std::string::npos);
}

// Where the entry says the terminal repeats the last glyph, the terminal is asked, and runs are
// repeated only once its answer shows the repeat moved the cursor; the answer is no key.
TEST(TerminalHost, RepeatsOnlyOnceTheTerminalShowsItRepeats) {
    const struct {
        std::string_view answer;
        bool repeats;
    } cases[] = {{"\x1b[2;5R", true}, {"\x1b[2;2R", false}, {"", false}};
    for (const auto& c : cases) {
        HostOptions options;
        options.repeats = true;
        PipeTerminal t(options);
        t.Settle(20);
        EXPECT_NE(t.Screen().find(ScreenWriter::RepeatQuestion()), std::string::npos);
        if (!c.answer.empty()) t.Type(c.answer);
        t.Settle(20);
        for (int i = 0; i < 30; ++i) {
            t.machine.page[2 * i] = 0xDB;
            t.machine.page[2 * i + 1] = 0x1E;
        }
        t.Settle(40);
        EXPECT_EQ(t.Screen().find("\x1b[29b") != std::string::npos, c.repeats) << c.answer;
        EXPECT_TRUE(t.Keys().empty());
    }
}

// Asked to grow, a terminal answers with its new size: one that grows its window has more pixels
// too, while one that grows only its grid (konsole) shows the page's last row behind a scroll
// bar, and is still too small until its window grows.
TEST(TerminalHost, AGridGrownInTheSameWindowIsStillTooSmall) {
    const struct {
        int pixel_height_after;  // the text area was 642 x 408 pixels at 80 x 24
        bool page;               // the page is drawn at 80 x 25
    } cases[] = {{408, false}, {425, true}};
    for (const auto& c : cases) {
        HostOptions options;
        options.width = 80;
        options.height = 24;
        options.pixel_width = 642;
        options.pixel_height = 408;
        PipeTerminal t(options);
        t.machine.page[0] = 'W';
        t.Pass();
        t.Pass();
        EXPECT_NE(t.Screen().find("\x1b[8;25;80t"), std::string::npos);
        t.host->Resize(80, 25, 642, c.pixel_height_after);
        t.Pass();
        if (c.page) t.Settle(20);  // held while too small, the clock stands
        const std::string after = t.Screen();
        EXPECT_EQ(after.find('W') != std::string::npos, c.page) << after;
        if (c.page) continue;
        // Its window made larger by hand: now it shows the page.
        t.host->Resize(80, 27, 642, 459);
        t.Settle(20);
        EXPECT_NE(t.Screen().find('W'), std::string::npos);
    }
}

// Nobody sees the machine while the terminal is too small: no time passes for it, so a wait
// never runs out, and keys typed at the notice are dropped. A break still gets through.
TEST(TerminalHost, ASmallTerminalHoldsTheMachine) {
    PipeTerminal t;
    t.Settle();
    t.host->Resize(80, 24);
    const pc::Time before = t.host->Now();
    const auto real_start = std::chrono::steady_clock::now();
    std::thread typist = TypeLater(t, 60, "ab\r");
    std::thread breaker = TypeLater(t, 160, "\x03");
    t.host->WaitUntil(before + pc::Millis(50));
    typist.join();
    breaker.join();
    EXPECT_GE(std::chrono::steady_clock::now() - real_start, std::chrono::milliseconds(150));
    EXPECT_TRUE(t.machine.break_pending);
    EXPECT_LT(t.host->Now() - before, pc::Millis(20)) << "the held clock moved";
    EXPECT_TRUE(t.machine.keyboard.Empty());

    // Large enough again: the clock goes on from where it stood, and keys count again.
    t.machine.break_pending = false;
    t.host->Resize(80, 25);
    t.Settle(30);
    EXPECT_LT(t.host->Now() - before, pc::Millis(100));
    t.Type("c");
    t.host->WaitForKey();
    EXPECT_EQ(t.Keys(), Words("c"));
}

// Keys typed before the terminal shrank, and still waiting for the program, wait on.
TEST(TerminalHost, KeysTypedBeforeTheTerminalShrankWaitForIt) {
    PipeTerminal t;
    const std::string text(20, 'k');  // more than the BIOS buffer holds
    t.Type(text);
    t.Settle();
    t.host->Resize(70, 25);
    EXPECT_EQ(t.Keys(), Words(std::string(15, 'k')));
    t.Pass();
    EXPECT_EQ(t.Keys(), Words(""));
    t.host->Resize(80, 25);
    t.Settle();
    EXPECT_EQ(t.Keys(), Words(std::string(5, 'k')));
}

// Ctrl+Z: the terminal is handed back, the process stops, and when it goes on the page is drawn
// anew; the machine's clock and its sound stand still for as long as it was stopped.
TEST(TerminalHost, CtrlZSuspendsWithTheClockHeld) {
    HostOptions options;
    std::vector<std::string> events;
    options.terminal_modes = [&](bool found) { events.push_back(found ? "shell" : "raw"); };
    options.hold_sound = [&](bool held) { events.push_back(held ? "sound off" : "sound on"); };
    options.stop_for_shell = [&] {
        events.push_back("stopped");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    PipeTerminal t(options);
    t.machine.page[0] = 'P';
    t.Settle(20);
    t.Screen();
    const pc::Time before = t.host->Now();
    t.Type("x\x1a");
    t.Settle();
    EXPECT_LT(t.host->Now() - before, pc::Millis(100)) << "the clock ran while stopped";
    EXPECT_EQ(events,
              (std::vector<std::string>{"sound off", "shell", "stopped", "raw", "sound on"}));
    const std::string shown = t.Screen();
    const std::size_t leave = shown.find(ScreenWriter::LeaveSequence(false));
    const std::size_t enter = shown.find(ScreenWriter::EnterSequence(false));
    ASSERT_NE(leave, std::string::npos);
    ASSERT_NE(enter, std::string::npos);
    EXPECT_LT(leave, enter);
    EXPECT_NE(shown.find('P', enter), std::string::npos) << "the page was not drawn again";
    EXPECT_EQ(t.Keys(), Words("x"));
}

// Where nobody could make a stopped run go on, Ctrl+Z is a key that does nothing; inside a paste
// it is a control byte like any other.
TEST(TerminalHost, CtrlZWithoutAShellOrInAPasteDoesNothing) {
    for (const bool shell : {false, true}) {
        HostOptions options;
        int stops = 0;
        if (shell) options.stop_for_shell = [&] { ++stops; };
        PipeTerminal t(options);
        t.Settle(20);
        t.Screen();
        t.Type(shell ? "\x1b[200~a\x1a\x1b[201~" : "a\x1a");
        t.Settle(20);
        EXPECT_EQ(stops, 0);
        EXPECT_EQ(t.Screen().find(ScreenWriter::LeaveSequence(false)), std::string::npos);
        EXPECT_EQ(t.Keys(), Words("a"));
    }
}

// The terminal letters the page as the loaded font does: in capitals while the program's font
// is loaded, as typed once a mode set has brought the adapter's font back; the page left after
// the run too.
TEST(TerminalHost, ThePageIsLetteredAsTheLoadedFontDrawsIt) {
    PipeTerminal t;
    const auto custom = assets::CustomFont();
    std::copy(custom.begin(), custom.end(), t.machine.font.begin());
    const std::string text = "Coder";
    for (std::size_t i = 0; i < text.size(); ++i)
        t.machine.page[pc::CellOffset(1 + static_cast<int>(i), 1)] =
            static_cast<std::uint8_t>(text[i]);
    t.Settle(20);
    std::string shown = t.Screen();
    EXPECT_NE(shown.find("CODER"), std::string::npos);
    EXPECT_EQ(shown.find("oder"), std::string::npos);
    t.host->Finish();
    shown = t.Screen();
    EXPECT_NE(shown.find("CODER"), std::string::npos);

    PipeTerminal adapter;
    for (std::size_t i = 0; i < text.size(); ++i)
        adapter.machine.page[pc::CellOffset(1 + static_cast<int>(i), 1)] =
            static_cast<std::uint8_t>(text[i]);
    adapter.Settle(20);
    EXPECT_NE(adapter.Screen().find("Coder"), std::string::npos);
}

// Everything the host sends over a run with a suspend in it: each synchronized update begun is
// ended before the next begins and none is ended that was not begun; where the terminal keeps
// a title stack, the window's title is pushed and set on each taking over of the terminal and
// popped on each giving back; elsewhere it is never touched.
TEST(TerminalHost, UpdatesAndTitlesComeInPairs) {
    for (const bool title : {true, false}) {
        HostOptions options;
        options.stop_for_shell = [] {};
        options.title = title;
        std::string all;
        {
            PipeTerminal t(options);
            for (int i = 0; i < 20; ++i) {
                t.machine.page[2 * i] = static_cast<std::uint8_t>('a' + i);
                t.host->WaitUntil(pc::NextRetraceAfter(t.host->Now()) + pc::Millis(1));
                all += t.Screen();
                if (i == 10) t.Type("\x1a");
            }
            t.host->Finish();
            all += t.Screen();
        }
        const std::string begin = "\x1b[?2026h", end = "\x1b[?2026l";
        const std::string push = "\x1b[22;0t", pop = "\x1b[23;0t", set = "\x1b]0;RAVIVOZU\x1b\\";
        int updates = 0, open_update = 0, titles = 0, pushed = 0, popped = 0;
        for (std::size_t i = 0; i < all.size(); ++i) {
            auto at = [&](const std::string& what) {
                return all.compare(i, what.size(), what) == 0;
            };
            if (at(begin)) {
                EXPECT_EQ(open_update, 0) << "an update begun inside another at " << i;
                ++open_update;
                ++updates;
            } else if (at(end)) {
                EXPECT_EQ(open_update, 1) << "an update ended that was not begun at " << i;
                open_update = 0;
            } else if (at(push)) {
                EXPECT_EQ(pushed, 0) << "the title pushed twice at " << i;
                EXPECT_EQ(all.compare(i + push.size(), set.size(), set), 0) << "no title set";
                ++pushed;
                ++titles;
            } else if (at(pop)) {
                EXPECT_EQ(pushed, 1) << "the title popped without a push at " << i;
                pushed = 0;
                ++popped;
            }
        }
        EXPECT_EQ(open_update, 0);
        EXPECT_EQ(pushed, 0) << "the title not given back";
        EXPECT_GE(updates, 3);
        EXPECT_EQ(titles, title ? 2 : 0) << "once at the start, once after the suspend";
        EXPECT_EQ(popped, titles);
        EXPECT_EQ(all.find(set) != std::string::npos, title);
    }
}

// A frame the terminal took only part of before the end has its update ended by the leave
// sequence; any other end of a run sends no end of an update.
TEST(TerminalHost, AnUpdateCutShortIsEnded) {
    struct Case {
        std::string_view sent;
        bool open;
    };
    const Case cases[] = {
        {"", false},
        {"\x1b[?2026h\x1b[1;1Hab", true},
        {"\x1b[?2026hab\x1b[?2026l", false},
        {"\x1b[?2026hab\x1b[?2026l\x1b[?2026hc", true},
        {"\x1b[?2026", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenWriter::UpdateLeftOpen(c.sent), c.open) << c.sent;
    EXPECT_EQ(ScreenWriter::LeaveSequence(false).find(ScreenWriter::EndUpdate()),
              std::string::npos);
}

TEST(TerminalHost, SignalsEndTheRunOrBreak) {
    struct Case {
        int sig;
        int exit_code;  // 0: a break, the run goes on
    };
    for (const Case c : {Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGINT, 0}}) {
        HostOptions options;
        options.signals = true;
        InstallSignalHandlers({});
        {
            PipeTerminal t(options);
            raise(c.sig);
            if (c.exit_code != 0) {
                try {
                    t.Settle();
                    ADD_FAILURE() << "signal " << c.sig << " did not end the run";
                } catch (const pc::RunEnd& end) {
                    EXPECT_EQ(end.exit_code, c.exit_code);
                }
            } else {
                t.host->WaitForKey();
                EXPECT_TRUE(t.machine.break_pending);
            }
        }
        RemoveSignalHandlers();
    }
}

TEST(TerminalHost, FinishLeavesThePageForTheShell) {
    PipeTerminal t;
    t.machine.page[pc::CellOffset(1, 1)] = 'E';
    t.machine.page[pc::CellOffset(1, 1) + 1] = 0x0A;
    t.Settle(20);
    t.Screen();
    t.host->Finish();
    const std::string end = t.Screen();
    const std::string leave = ScreenWriter::LeaveSequence(false);
    ASSERT_EQ(end.substr(0, leave.size()), leave);
    EXPECT_NE(end.find("mE\x1b[38;2;170;170;170m "), std::string::npos) << end;
    EXPECT_EQ(end.substr(end.size() - 6), "\x1b[0m\r\n") << end;
}

// The page is printed after the run only where it is what the terminal showed last: a run
// ended at the too-small notice (the page never seen, or not since the terminal shrank) leaves
// the shell's screen as it was.
TEST(TerminalHost, FinishAtTheNoticePrintsNoPage) {
    for (bool seen_before : {false, true}) {
        PipeTerminal t;
        t.machine.page[pc::CellOffset(1, 1)] = 'E';
        t.machine.page[pc::CellOffset(1, 1) + 1] = 0x0A;
        if (seen_before) {
            t.Settle(20);
            EXPECT_NE(t.Screen().find('E'), std::string::npos) << "the page was shown";
        }
        t.host->Resize(60, 25);
        // The machine is held, so no time passes for it: passes alone go on, the first sending
        // what takes the terminal over where nothing has gone yet.
        t.Pass();
        t.Pass();
        EXPECT_NE(t.Screen().find("This one is 60 x 25."), std::string::npos) << seen_before;
        t.host->Finish();
        EXPECT_EQ(t.Screen(), ScreenWriter::LeaveSequence(false)) << seen_before;
    }
}

// A terminal that takes nothing more while the machine is held (too small, or being suspended)
// is given up at the end after the usual wait: the held clock does not make that wait endless.
TEST(TerminalHost, TheEndDoesNotWaitForeverOnAStalledTerminalWhileHeld) {
    PipeTerminal t;
    fcntl(t.screen[1], F_SETPIPE_SZ, 4096);
    t.Settle(20);
    t.host->Resize(60, 20);
    // Full: the notice and what the run builds after it wait in the host.
    while (write(t.screen[1], ".", 1) > 0) {
    }
    t.Pass();
    auto finished = std::async(std::launch::async, [&] { t.host->Finish(); });
    const bool returned = finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the end waited on a terminal that reads nothing";
    // Let a stuck end go, so the test itself ends.
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        t.Screen();
}

}  // namespace
