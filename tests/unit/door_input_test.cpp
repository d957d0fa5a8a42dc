// What a caller sends a door: telnet commands taken out of the data, code page 437 bytes and
// UTF-8 as typed text, and the drop files a board writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/door/cterm.h"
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
         ""},  // a lone FFh: the byte after it stays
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
        EXPECT_EQ(data, c.data) << testing::PrintToString(c.reads);
        EXPECT_EQ(replies, c.replies) << testing::PrintToString(c.reads);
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

TEST(DoorDropFile, Door32SaysTheLineAndTheEmulation) {
    struct Case {
        std::string text;
        bool door32;
        std::optional<DropFile> drop;
    };
    const std::string tail_ansi = Lines({"38400", "Mystic 1.12", "7", "John", "jo", "20", "60"});
    const Case cases[] = {
        {Lines({"2", "5"}) + tail_ansi + Lines({"1", "3"}), true, DropFile{5, true}},
        {Lines({"0", "0"}) + tail_ansi + Lines({"1", "1"}), true, DropFile{-1, true}},
        {Lines({"1", "3"}) + tail_ansi + Lines({"1", "2"}), true, DropFile{-1, true}},
        {Lines({"2", "5"}) + tail_ansi + Lines({"0", "3"}), true, DropFile{5, false}},
        // LF line ends and padded fields, as some boards write them.
        {"2\n 7 \n38400\nx\n1\nJ\nj\n1\n1\n 1\n4\n", true, DropFile{7, true}},
        {Lines({"2", "-1"}) + tail_ansi, true, std::nullopt},  // no usable handle
        {Lines({"2", "sock"}) + tail_ansi, true, std::nullopt},
        {Lines({"telnet"}), true, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto drop = ParseDropFile(c.text, c.door32);
        ASSERT_EQ(drop.has_value(), c.drop.has_value()) << c.text;
        if (!drop) continue;
        EXPECT_EQ(drop->socket, c.drop->socket) << c.text;
        EXPECT_EQ(drop->ansi, c.drop->ansi) << c.text;
    }
}

TEST(DoorDropFile, DoorSysSaysTheGraphics) {
    std::vector<std::string> lines(52, "0");
    lines[0] = "COM0:";
    lines[3] = "2";
    lines[19] = "GR";
    auto text = [&] {
        std::string t;
        for (const auto& l : lines) t += l + "\r\n";
        return t;
    };
    auto drop = ParseDropFile(text(), false);
    ASSERT_TRUE(drop);
    EXPECT_EQ(drop->socket, -1);
    EXPECT_TRUE(drop->ansi);
    lines[19] = "NG";
    drop = ParseDropFile(text(), false);
    ASSERT_TRUE(drop);
    EXPECT_FALSE(drop->ansi);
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

// The client's answer to the device-attributes request, whenever it comes among the keys.
TEST(DoorCterm, TheClientSaysItIsCterm) {
    struct Case {
        std::vector<std::string> reads;
        bool cterm;
    };
    const Case cases[] = {
        {{"\x1b[=67;84;101;114;109;1;316c"}, true},
        {{"ab\x1b[=67;84;101;1", "14;109;1;213c\r"}, true},  // cut between reads, among keys
        {{"\x1b[=67;84;101;114;109;2;0c"}, true},
        {{"\x1b[=67;84;101;114;109;1;212c"}, false},  // too old for the fonts
        {{"\x1b[=67;84;101;114;109c"}, false},        // no version
        {{"\x1b[?1;2c"}, false},                      // a VT100's answer
        {{"\x1b[=67;84;101;114;108;1;316c"}, false},  // "CTerl"
        {{"\x1b[67;84;101;114;109;1;316c"}, false},   // no '='
        {{"\x1b\x1b[=67;84;101;114;109;1;316c"}, true},
        {{"\x1b[=67;84;101;114;109;1;316x"}, false},
    };
    for (const Case& c : cases) {
        pc::door::CtermDetector detector;
        for (const std::string& read : c.reads) detector.Feed(read);
        EXPECT_EQ(detector.found(), c.cterm) << testing::PrintToString(c.reads);
    }
}
