// What a caller sends a door: telnet commands taken out of the data, code page 437 bytes and
// UTF-8 as typed text, and the drop files a board writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/door/cterm.h"
#include "pc/door/door_limits.h"
#include "pc/door/drop_file.h"
#include "pc/door/telnet.h"
#include "pc/line/input_decoder.h"

namespace {

using pc::door::DropFile;
using pc::door::ParseDropFile;
using pc::door::Telnet;
using pc::line::InputDecoder;
using pc::line::KeyEvent;
using namespace std::string_literals;

TEST(DoorTelnet, CommandsNeverReachTheData) {
    struct Case {
        std::vector<std::string> reads;  // as they arrive
        std::string data, replies;
    };
    const Case cases[] = {
        {{"ab"}, "ab", ""},
        {{"\xFF\xFF"}, "\xFF", ""},  // IAC IAC: one FFh byte
        {{"a\xFF\xFD\x03"
          "b"},
         "ab",
         ""},                                                       // DO SGA: asked for already
        {{"\xFF\xFD\x01"}, "", ""},                                 // DO ECHO: asked for already
        {{"\xFF\xFB\x03"}, "", ""},                                 // WILL SGA: wanted
        {{"\xFF\xFB\x18"}, "", "\xFF\xFE\x18"},                     // WILL TTYPE: refused
        {{"\xFF\xFD\x1F"}, "", "\xFF\xFC\x1F"},                     // DO NAWS: refused
        {{"\xFF\xFE\x01"}, "", "\xFF\xFC\x01"},                     // DONT ECHO: agreed to
        {{"\xFF\xFB\x00"s}, "", "\xFF\xFD\x00"s},                   // WILL BINARY: taken
        {{"\xFF\xFD\x00\xFF\xFD\x00"s}, "", "\xFF\xFB\x00"s},       // DO BINARY: done, once
        {{"\xFF\xFB\x18\xFF\xFB\x18"}, "", "\xFF\xFE\x18"},         // asked twice, answered once
        {{"x\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0y"s}, "xy", ""},    // a window size
        {{"\xFF\xFA\x1F\x00\xFF\xFF\x00\x19\xFF\xF0z"s}, "z", ""},  // one with FFh in it
        {{"\xFF", "\xFA\x1F\x00"s, "\x50\x00\x18\xFF"s, "\xF0q"}, "q", ""},  // cut between reads
        {{"\xFF\xF1\xFF\xF6"
          "e"},
         "e",
         ""},  // NOP, AYT
        {{"\xFF"
          "a\xFF\x82"},
         "a\x82",
         ""},                    // a lone FFh: the byte after it stays
        {{"ab\xFF"}, "ab", ""},  // a lone FFh at the end
        {{"\xFF\xF4"
          "\x03"},
         "\x03",
         ""},  // IP, then a real Ctrl+C
        {{"\r\n\r", "\0"s}, "\r\n\r\0"s, ""},
    };
    for (const Case& c : cases) {
        Telnet telnet;
        std::string data, replies;
        for (const std::string& read : c.reads) telnet.Feed(read, data, replies);
        telnet.TimedOut(data);
        EXPECT_EQ(data, c.data) << testing::PrintToString(c.reads);
        EXPECT_EQ(replies, c.replies) << testing::PrintToString(c.reads);
    }
}

// On standard input and output the caller's FFh comes as it is typed, among the commands a
// board passes on: one that no command follows is the byte, also when nothing follows it.
TEST(DoorTelnet, ALoneFFOnStandardInputIsTheByte) {
    struct Case {
        std::vector<std::string> reads;
        std::string data;
    };
    const Case cases[] = {
        {{"\xFF"
          "a\xFF\x82"},
         "\xFF"
         "a\xFF\x82"},
        {{"ab\xFF"}, "ab\xFF"},                             // the last byte typed
        {{"\xFF", "\x82"}, "\xFF\x82"},                     // cut between reads
        {{"\xFF", "\xFD\x03x"}, "x"},                       // a command cut between reads
        {{"\xFF\xFFq"}, "\xFFq"},                           // IAC IAC: one FFh
        {{"\xFF\xF1\xFF\xFA\x1F\x00\x50\xFF\xF0z"s}, "z"},  // NOP, a window size
    };
    for (const Case& c : cases) {
        Telnet telnet(true);
        std::string data, replies;
        for (const std::string& read : c.reads) telnet.Feed(read, data, replies);
        EXPECT_EQ(telnet.Pending(), c.reads.back().back() == '\xFF')
            << testing::PrintToString(c.reads);
        telnet.TimedOut(data);
        EXPECT_EQ(data, c.data) << testing::PrintToString(c.reads);
    }
}

TEST(DoorTelnet, DataOnTheLineDoublesFF) {
    std::string out;
    Telnet::AppendData(
        "a\xFF\xFF"
        "b",
        out);
    EXPECT_EQ(out,
              "a\xFF\xFF\xFF\xFF"
              "b");
}

// Keys a caller's client sends: code page 437 bytes one at a time, UTF-8 where the client
// speaks it, and the two told apart.
TEST(DoorInput, CodePage437AndUtf8AreBothText) {
    struct Case {
        std::vector<std::string> reads;  // "" between reads: the short wait passes
        std::vector<std::uint8_t> characters;
    };
    const Case cases[] = {
        {{"\xE1"}, {0xE1}},  // ß typed alone: a UTF-8 start that never goes on
        {{"\xE1"
          "a"},
         {0xE1, 'a'}},  // and followed by a letter
        {{"\x81"
          "b"},
         {0x81, 'b'}},           // ü: no UTF-8 start at all
        {{"\xC3\x9F"}, {0xE1}},  // ß in UTF-8
        {{"\xC3\xBC"
          "\x84"},
         {0x81, 0x84}},                // ü in UTF-8, then ä in code page 437
        {{"\xFF\xFE"}, {0xFF, 0xFE}},  // never UTF-8
        {{"\xC0\xAF"}, {0xC0, 0xAF}},  // an overlong '/': the bytes as typed
        {{"\xE2\x82"}, {0xE2, 0x82}},  // a character cut short
    };
    for (const Case& c : cases) {
        InputDecoder decoder(true);
        std::vector<KeyEvent> out;
        for (const std::string& read : c.reads) decoder.Feed(read, out);
        decoder.TimedOut(out);
        std::vector<std::uint8_t> characters;
        for (const KeyEvent& key : out) characters.push_back(key.word & 0xFF);
        EXPECT_EQ(characters, c.characters) << testing::PrintToString(c.reads);
    }
    // A terminal's decoder still drops what is no UTF-8.
    InputDecoder terminal;
    std::vector<KeyEvent> out;
    terminal.Feed("\x81\xE1", out);
    terminal.TimedOut(out);
    EXPECT_TRUE(out.empty());
}

std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) (text += line) += "\r\n";
    return text;
}

// Each drop file a board may write, and how the door runs from it; anything else is refused
// with what is wrong with it.
TEST(DoorDropFile, WhatEachSaysOrWhatIsWrongWithIt) {
    struct Case {
        std::string text;
        bool door32;
        std::optional<DropFile> drop;
        std::string_view problem;
    };
    const std::string tail_ansi = Lines({"38400", "Mystic 1.12", "7", "John", "jo", "20", "60"});
    std::vector<std::string> door_sys(52, "0");
    door_sys[0] = "COM0:";
    door_sys[19] = "GR";
    const auto door_sys_text = [&](std::string_view port, std::string_view graphics) {
        std::vector<std::string> lines = door_sys;
        lines[0] = port;
        lines[19] = graphics;
        std::string t;
        for (const auto& l : lines) t += l + "\r\n";
        return t;
    };
    const std::string no_type = "has no communication type (0, 1 or 2) in line 1";
    const std::string no_handle = "has no socket handle (-1 or a descriptor) in line 2";
    const Case cases[] = {
        {Lines({"2", "5"}) + tail_ansi + Lines({"1", "3"}), true, DropFile{5, true}, ""},
        // Standard input and output: a local or serial line, or telnet the board relays.
        {Lines({"0", "0"}) + tail_ansi + Lines({"1", "1"}), true, DropFile{-1, true}, ""},
        {Lines({"1", "3"}) + tail_ansi + Lines({"1", "2"}), true, DropFile{-1, true}, ""},
        {Lines({"2", "-1"}) + tail_ansi + Lines({"1", "1"}), true, DropFile{-1, true}, ""},
        {Lines({"1", "-1"}), true, DropFile{-1, true}, ""},
        {Lines({"2", "5"}) + tail_ansi + Lines({"0", "3"}), true, DropFile{5, false}, ""},
        // LF line ends and padded fields, as some boards write them.
        {"2\n 7 \n38400\nx\n1\nJ\nj\n1\n1\n 1\n4\n", true, DropFile{7, true}, ""},
        {door_sys_text("COM0:", "GR"), false, DropFile{-1, true}, ""},
        {door_sys_text("com1:", "GR"), false, DropFile{-1, true}, ""},
        {door_sys_text("COM0:", "NG"), false, DropFile{-1, false}, ""},
        {Lines({"COM0:", "0", "0", "1"}), false, DropFile{-1, true}, ""},
        // Refused.
        {"", true, std::nullopt, "is empty"},
        {"\r\n\r\n", false, std::nullopt, "is empty"},
        {Lines({"3", "-1"}) + tail_ansi, true, std::nullopt, no_type},
        {Lines({"-1", "5"}) + tail_ansi, true, std::nullopt, no_type},
        {Lines({"telnet"}), true, std::nullopt, no_type},
        {std::string(8192, '\0'), true, std::nullopt, no_type},  // what /dev/zero gives
        {"\x7f"
         "ELF\x02\x01\x01",
         true, std::nullopt, no_type},
        {Lines({"2"}), true, std::nullopt, no_handle},
        {Lines({"2", "sock"}) + tail_ansi, true, std::nullopt, no_handle},
        {Lines({"2", "-2"}) + tail_ansi, true, std::nullopt, no_handle},
        {Lines({"2", "5"}) + tail_ansi + Lines({"ANSI", "3"}), true, std::nullopt,
         "has no emulation (0 or more) in line 10"},
        {Lines({"2", "5"}) + tail_ansi, false, std::nullopt,
         "has no port (COM0: or another) in line 1"},
        {door_sys_text("COM:", "GR"), false, std::nullopt,
         "has no port (COM0: or another) in line 1"},
    };
    for (const Case& c : cases) {
        const auto reading = ParseDropFile(c.text, c.door32);
        const std::string name = testing::PrintToString(c.text.substr(0, 40));
        ASSERT_EQ(reading.drop.has_value(), c.drop.has_value()) << name;
        EXPECT_EQ(reading.problem, c.problem) << name;
        if (!reading.drop) continue;
        EXPECT_EQ(reading.drop->socket, c.drop->socket) << name;
        EXPECT_EQ(reading.drop->ansi, c.drop->ansi) << name;
    }
}

// The caller's time left on the board: a door ends before the board's time is up. DOOR32.SYS
// line 9 gives minutes, and a line there that gives none leaves the door without that limit.
// DOOR.SYS gives seconds in line 18 and minutes in line 19, 0 for no limit, and a line there
// that is no count is refused as any other fault of that file.
TEST(DoorDropFile, TheTimeLeftOnTheBoard) {
    struct Case {
        std::vector<std::string_view> lines;  // from line 9 (DOOR32.SYS) or 18 (DOOR.SYS)
        bool door32;
        std::int64_t seconds_left;  // -1: none
        std::string_view problem;
    };
    const Case cases[] = {
        {{"60"}, true, 3600, ""},
        {{" 5 "}, true, 300, ""},
        {{"0"}, true, -1, ""},
        {{"-3"}, true, -1, ""},
        {{"9x"}, true, -1, ""},
        {{""}, true, -1, ""},
        {{}, true, -1, ""},                             // a short DOOR32.SYS
        {{"2147483647"}, true, 2147483647LL * 60, ""},  // no overflow
        {{"3599", "59"}, false, 3599, ""},
        {{"0", "45"}, false, 2700, ""},  // a board that counts only minutes
        {{"90"}, false, 90, ""},         // a DOOR.SYS that ends at line 18
        {{"0", "0"}, false, -1, ""},
        {{}, false, -1, ""},  // the short DOOR.SYS of a few lines
        {{"-60", "1"}, false, -1, "has no time left (seconds) in line 18"},
        {{"1h", "60"}, false, -1, "has no time left (seconds) in line 18"},
        {{"", "60"}, false, -1, "has no time left (seconds) in line 18"},
        {{"3600", "sixty"}, false, -1, "has no time left (minutes) in line 19"},
        {{"3600", "-1"}, false, -1, "has no time left (minutes) in line 19"},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> lines =
            c.door32
                ? std::vector<std::string_view>{"2", "-1",   "38400", "Board",
                                                "7", "John", "jo",    "20"}
                : std::vector<std::string_view>{
                      "COM0:",        "38400", "8",   "1",   "38400", "Y",   "N", "Y",       "Y",
                      "John O'Brien", "Town",  "555", "555", "pw",    "100", "1", "01/01/27"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        // The rest of the file after the time left.
        if (c.lines.size() == (c.door32 ? 1u : 2u)) {
            const std::vector<std::string_view> rest =
                c.door32 ? std::vector<std::string_view>{"1", "1"}
                         : std::vector<std::string_view>{"GR", "24", "Y"};
            lines.insert(lines.end(), rest.begin(), rest.end());
        }
        std::string text;
        for (std::string_view line : lines) (text += line) += "\r\n";
        const auto reading = ParseDropFile(text, c.door32);
        const std::string name = testing::PrintToString(c.lines) + (c.door32 ? " DOOR32" : "");
        ASSERT_EQ(reading.drop.has_value(), c.problem.empty()) << name;
        EXPECT_EQ(reading.problem, c.problem) << name;
        if (reading.drop) {
            EXPECT_EQ(reading.drop->seconds_left, c.seconds_left) << name;
        }
    }
}

// The sysop's idle limit on the door's command line; a value that is no number of minutes is
// refused rather than taken for another limit.
TEST(DoorLimits, TheIdleLimitFromTheCommandLine) {
    using pc::Millis;
    struct Case {
        std::vector<std::string> arguments;
        pc::Time limit;  // -1: refused
    };
    const Case cases[] = {
        {{}, pc::door::kDefaultIdleLimit},
        {{"door32.sys", "NOVGA"}, pc::door::kDefaultIdleLimit},
        {{"IDLE=5"}, Millis(300'000)},
        {{"idle=0.5", "NOSOUND"}, Millis(30'000)},
        {{"Idle=.05"}, Millis(3'000)},
        {{"IDLE=0"}, 0},
        {{"IDLE=1440"}, Millis(1440LL * 60'000)},
        {{"IDLE=3", "IDLE=7"}, Millis(420'000)},   // the last one counts
        {{"IDLE5"}, pc::door::kDefaultIdleLimit},  // not the option
        {{"IDLE="}, -1},
        {{"IDLE=10m"}, -1},
        {{"IDLE=-1"}, -1},
        {{"IDLE=1.2.3"}, -1},
        {{"IDLE=1441"}, -1},
        {{"IDLE=99999999999999999999"}, -1},
    };
    for (const Case& c : cases) {
        const auto idle = pc::door::IdleLimitFrom(c.arguments);
        const std::string name = testing::PrintToString(c.arguments);
        EXPECT_EQ(idle.problem.empty(), c.limit >= 0) << name << ": " << idle.problem;
        if (c.limit >= 0) {
            EXPECT_EQ(idle.limit, c.limit) << name;
        }
    }
    EXPECT_EQ(pc::door::IdleLimitFrom({"IDLE=10m"}).problem,
              "The idle limit IDLE=10m is no number of minutes (IDLE=15, IDLE=0.5; IDLE=0 for "
              "none).");
    EXPECT_EQ(pc::door::IdleNotice(Millis(900'000)),
              "No key for 15 minutes: the door ends here. Every answer you confirmed is kept.");
    EXPECT_EQ(pc::door::IdleNotice(Millis(3'000)).substr(0, 20), "No key for 3 seconds");
}

// Only a connected stream socket is a caller: the board's listening sockets, a datagram socket,
// one never connected or a file would fail the door's first read or hold it for good.
TEST(DoorDropFile, TheHandleMustBeAConnectedStreamSocket) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const auto bound = [](int domain, int type, bool listen_on) {
        const int fd = socket(domain, type | SOCK_CLOEXEC, 0);
        if (domain == AF_INET) {
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        } else {
            sockaddr_un at{};
            at.sun_family = AF_UNIX;  // an abstract name: no file left behind
            const std::string name = "ravivozu-test-" + std::to_string(getpid());
            name.copy(at.sun_path + 1, sizeof at.sun_path - 2);
            EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        }
        if (listen_on) {
            EXPECT_EQ(listen(fd, 1), 0);
        }
        return fd;
    };
    const int tcp_listening = bound(AF_INET, SOCK_STREAM, true);
    const int unix_listening = bound(AF_UNIX, SOCK_STREAM, true);
    const int udp = bound(AF_INET, SOCK_DGRAM, false);
    const int unconnected = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int closed = 1000;
    struct Case {
        int fd;
        std::string_view problem;
    };
    const Case cases[] = {
        {pair[0], ""},
        {tcp_listening, "names a listening socket, not a caller's"},
        {unix_listening, "names a listening socket, not a caller's"},
        {udp, "names a socket that is no stream"},
        {unconnected, "names a socket with no caller on it"},
        {file, "names no open socket"},
        {closed, "names no open socket"},
    };
    for (const Case& c : cases) {
        const std::string tail =
            c.problem.empty() ? "" : " in line 2 (" + std::to_string(c.fd) + ")";
        EXPECT_EQ(pc::door::CallerSocketProblem(c.fd), std::string(c.problem) + tail) << c.fd;
    }
    for (int fd : {pair[0], pair[1], tcp_listening, unix_listening, udp, unconnected, file})
        close(fd);
}

TEST(DoorDropFile, ArgumentsThatNameADropFile) {
    struct Case {
        std::string_view argument;
        bool drop_file;
    };
    const Case cases[] = {
        {"DOOR32.SYS", true},         {"door32.sys", true},     {"/bbs/node3/Door32.Sys", true},
        {"DOOR.SYS", true},           {"node1/door.sys", true}, {"DOOR32.SYS.bak", false},
        {"/bbs/door32.sys/x", false}, {"NOVGA", false},         {"XDOOR.SYS", false},
        {"door32.sy", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::door::IsDropFileName(c.argument), c.drop_file) << c.argument;
}

}  // namespace

// The client's answer to the device-attributes request, whenever it comes among the keys, then
// its font-state report, or the device status that comes behind a request it did not answer.
TEST(DoorCterm, TheClientSaysItIsCtermAndWhichFontSlotIsFree) {
    const std::string da = "\x1b[=67;84;101;114;109;1;316c";
    const std::string sync_term = "\x1b[=1;46;99;0;0;0;0n\x1b[0n";  // as SyncTERM answers
    struct Case {
        std::vector<std::string> reads;
        bool asked;  // the font state is asked for
        bool cterm;
        int slot;
    };
    const Case cases[] = {
        {{da, sync_term}, true, true, 46},
        {{da, "\x1b[0n"}, true, true, 43},  // no font-state report: the first slot above 42
        {{da, "\x1b[=1;50;0;0;0;0;0n"}, true, true, 50},
        {{"ab\x1b[=67;84;101;1", "14;109;1;213c\r", "x\x1b[=1;4", "6;99;0;0;0;0n"}, true, true, 46},
        {{da}, true, false, 43},                                   // nothing answered yet
        {{da, "\x1b[=2;7n\x1b[0n"}, true, true, 43},               // another report
        {{da, "\x1b[=1;0;99n\x1b[0n"}, true, true, 43},            // no slot in it
        {{da, "\x1b[=1;256;99n\x1b[0n"}, true, true, 43},          // no such slot
        {{da, "\x1b[12;1R\x1b[3n\x1b[0n"}, true, true, 43},        // other answers first
        {{"\x1b[0n\x1b[=1;46;99;0;0;0;0n", da}, true, false, 43},  // before it was asked
        {{"\x1b[=67;84;101;114;109;2;0c", sync_term}, true, true, 46},
        {{"\x1b[=67;84;101;114;109;1;212c", sync_term}, false, false, 43},  // too old for fonts
        {{"\x1b[=67;84;101;114;109c", sync_term}, false, false, 43},        // no version
        {{"\x1b[?1;2c", sync_term}, false, false, 43},                      // a VT100's answer
        {{"\x1b[=67;84;101;114;108;1;316c", sync_term}, false, false, 43},  // "CTerl"
        {{"\x1b[67;84;101;114;109;1;316c", sync_term}, false, false, 43},   // no '='
        {{"\x1b\x1b[=67;84;101;114;109;1;316c", sync_term}, true, true, 46},
        {{"\x1b[=67;84;101;114;109;1;316x", sync_term}, false, false, 43},
    };
    for (const Case& c : cases) {
        pc::door::CtermDetector detector;
        bool asked = false;
        for (const std::string& read : c.reads) {
            detector.Feed(read);
            if (detector.TakeFontStateQuestion()) {
                EXPECT_FALSE(asked) << "asked twice";
                asked = true;
            }
        }
        const auto name = testing::PrintToString(c.reads);
        EXPECT_EQ(asked, c.asked) << name;
        EXPECT_EQ(detector.found(), c.cterm) << name;
        if (c.cterm) {
            EXPECT_EQ(detector.font_slot(), c.slot) << name;
        }
    }
}
