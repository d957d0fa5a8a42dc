/*
 * Feeds raw terminal input to an InputDecoder and compares the key events that come out with the
 * expected BIOS key words. The tables hold small scripts; Decode cuts each into reads and
 * time-outs and runs it through a decoder of its own, so a half-read sequence carries over from
 * one read to the next but not from one row to another. The last test drives a decoder by hand,
 * because it has to ask about the state between two reads.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/line/input_decoder.h"

namespace {

using pc::line::InputDecoder;
using pc::line::KeyEvent;
using namespace pc::keys;

constexpr KeyEvent K(std::uint16_t word) {
    return {false, word};
}
// Extended keys are told apart by scan code: Shift+Tab is expected as X(0x0F), while plain Tab is
// the character key kTab.
constexpr KeyEvent X(std::uint8_t scan) {
    return {false, Extended(scan)};
}
// Ctrl+C comes out as this flag with no key word, so it can't be mistaken for a typed 03h.
constexpr KeyEvent kBreak{true, 0};

// Input given as reads: '|' separates reads, and "<t>" stands for the short wait passing.
std::vector<KeyEvent> Decode(std::string_view script) {
    InputDecoder decoder;
    std::vector<KeyEvent> out;
    std::string chunk;
    // Events pile up in `out` over all the reads; only the chunk is emptied. An empty chunk is fed
    // too, as happens at the end of "\x1b<t>".
    auto flush = [&] {
        decoder.Feed(chunk, out);
        chunk.clear();
    };
    for (std::size_t i = 0; i < script.size(); ++i) {
        // Near the end substr gives fewer than three characters, so the comparison just fails. A
        // '<' that doesn't begin "<t>" is ordinary input, but '|' can't be given as input at all.
        if (script.substr(i, 3) == "<t>") {
            flush();
            decoder.TimedOut(out);
            // With the loop's own step this passes the three characters of "<t>".
            i += 2;
        } else if (script[i] == '|') {
            flush();
        } else {
            chunk += script[i];
        }
    }
    // The last read isn't followed by a time-out, so what the decoder still holds back stays out
    // of the result: "\x1b" alone gives no key.
    flush();
    return out;
}

struct Case {
    const char* name;
    std::string_view input;
    std::vector<KeyEvent> keys;
};

TEST(InputDecoder, SequencesGiveBiosKeys) {
    // Where a row expects nothing from a sequence, a plain letter after it shows that decoding
    // resumes at the right byte. In the broken UTF-8 row C3h lacks its second byte, yet the 28h
    // after it is still typed as '('. A character the code page lacks may become several keys: the
    // euro sign gives E, U, R.
    const Case cases[] = {
        {"letters and digits",
         "aZ5",
         {K(CharacterKey('a')), K(CharacterKey('Z')), K(CharacterKey('5'))}},
        {"Enter is CR", "\r", {K(kEnter)}},
        {"a lone LF is Enter, CR LF one Enter", "\n\r\n", {K(kEnter), K(kEnter)}},
        {"Backspace and DEL both 08h", "\x08\x7f", {K(kBackspace), K(kBackspace)}},
        {"Tab", "\t", {K(kTab)}},
        {"Ctrl+C is Ctrl+Break", "\x03", {kBreak}},
        {"Ctrl+letter", "\x01", {K(pc::KeyWord(0x01, 0x1E))}},
        {"arrows",
         "\x1b[A\x1b[B\x1b[C\x1b[D",
         {X(kScanUp), X(kScanDown), X(kScanRight), X(kScanLeft)}},
        {"application-mode arrows", "\x1bOA\x1bOD", {X(kScanUp), X(kScanLeft)}},
        {"Home and End, three spellings",
         "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {X(kScanHome), X(kScanEnd), X(kScanHome), X(kScanEnd), X(kScanHome), X(kScanEnd),
          X(kScanHome), X(kScanEnd)}},
        {"Ins Del PgUp PgDn",
         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {X(kScanIns), X(kScanDel), X(kScanPgUp), X(kScanPgDn)}},
        {"F1-F4 as SS3",
         "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {X(kScanF1), X(kScanF2), X(kScanF3), X(kScanF4)}},
        {"F1 and F5 as VT220", "\x1b[11~\x1b[15~", {X(kScanF1), X(kScanF5)}},
        {"F6-F12",
         "\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
         {X(kScanF6), X(kScanF10), X(kScanF11), X(kScanF12)}},
        {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {X(kScanF1), X(kScanF5)}},
        {"modified keys give the plain key",
         "\x1b[1;5C\x1b[3;2~\x1b[1;2P",
         {X(kScanRight), X(kScanDel), X(kScanF1)}},
        {"Shift+Tab", "\x1b[Z", {X(0x0F)}},
        {"keypad Enter and digit", "\x1bOM\x1bOq", {K(kEnter), K(CharacterKey('1'))}},
        {"Alt+letter gives its scan code", "\x1bx", {X(0x2D)}},
        {"unknown sequences vanish", "\x1b[99~\x1b[5z\x1bO~a", {K(CharacterKey('a'))}},
        {"replies and reports vanish",
         "\x1b[?1;2c\x1b[?2026;2$y\x1b[>0;276;0c\x1b]11;rgb:0/0/0\x07\x1bP1$r0m\x1b\\b",
         {K(CharacterKey('b'))}},
        {"UTF-8 to code page 437",
         "é€ü╔",
         {K(pc::KeyWord(0x82, 0)), K(CharacterKey('E')), K(CharacterKey('U')), K(CharacterKey('R')),
          K(pc::KeyWord(0x81, 0)), K(pc::KeyWord(0xC9, 0))}},
        {"UTF-8 with no neighbour in the page is dropped", "中😀x", {K(CharacterKey('x'))}},
        {"glyphs of the control range are not typed", "☺♪←y", {K(CharacterKey('y'))}},
        {"broken UTF-8 is dropped",
         "\xc3\x28\xff\xe2\x82z\xc0\x80",
         {K(CharacterKey('(')), K(CharacterKey('z'))}},
        {"an endless sequence is skipped to its end",
         "\x1b[111111111111111111111111111111111111111111111111~q",
         {K(CharacterKey('q'))}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.input), c.keys) << c.name;
}

// Only time separates the Esc key from the start of a sequence. When the wait passes, a lone ESC
// becomes a key, but a begun sequence, character or report is thrown away. Some bytes settle it
// sooner: in ESC ESC [ A the second ESC makes the first a key and starts the arrow itself.
TEST(InputDecoder, SplitReadsAndTheEscTimeout) {
    const Case cases[] = {
        {"a lone Esc waits for the time-out", "\x1b", {}},
        {"a lone Esc after the time-out", "\x1b<t>", {K(kEsc)}},
        {"a sequence split after ESC", "\x1b|[A", {X(kScanUp)}},
        {"a sequence split in its parameters", "\x1b[1|5|~", {X(kScanF5)}},
        {"Esc, wait, then [A are three keys",
         "\x1b<t>[A",
         {K(kEsc), K(CharacterKey('[')), K(CharacterKey('A'))}},
        {"Esc Esc then an arrow", "\x1b\x1b[A", {K(kEsc), X(kScanUp)}},
        {"Esc then Enter at once", "\x1b\r", {K(kEsc), K(kEnter)}},
        {"a half sequence is dropped at the time-out", "\x1b[1;<t>a", {K(CharacterKey('a'))}},
        {"a character split across reads", "\xc3|\xa9", {K(pc::KeyWord(0x82, 0))}},
        {"half a character is dropped at the time-out", "\xe2\x94<t>k", {K(CharacterKey('k'))}},
        {"an unterminated report ends at the time-out", "\x1b]junk<t>m", {K(CharacterKey('m'))}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.input), c.keys) << c.name;
}

// A run of CRs and LFs in a paste counts as one break, and its space comes out only once more text
// follows. So "a\r\nb" gives a, space, b, while "ab\r\n" gives just a and b, and the CR after the
// closing bracket is a real Enter. The time-out also closes a paste, after which 03h is Ctrl+Break
// again.
TEST(InputDecoder, PastedTextIsTypedButNeverControls) {
    const KeyEvent a = K(CharacterKey('a')), b = K(CharacterKey('b')), space = K(CharacterKey(' '));
    const Case cases[] = {
        {"line breaks of a paste are spaces",
         "\x1b[200~a\r\nb\ra\nb\x1b[201~",
         {a, space, b, space, a, space, b}},
        {"a blank line, or CR CR, is one break too",
         "\x1b[200~a\n\nb\r\ra\x1b[201~",
         {a, space, b, space, a}},
        {"the break a copied line ends with is dropped",
         "\x1b[200~ab\r\n\x1b[201~\r",
         {a, b, K(kEnter)}},
        {"a break split from the rest of a paste", "\x1b[200~a\r|\n|b\x1b[201~", {a, space, b}},
        {"a break before a paste that never closes is dropped", "\x1b[200~a\n<t>b", {a, b}},
        {"Ctrl+Z is a suspend, but not in a paste",
         "\x1a\x1b[200~\x1a\x1b[201~",
         {KeyEvent{false, 0, true}}},
        {"escapes, breaks and backspaces inside a paste do nothing",
         "\x1b[200~\x1b[A\x03\x7f\x1b\x1bOPx\x1b[201~\x1b[A",
         {K(CharacterKey('x')), X(kScanUp)}},
        {"paste brackets split across reads",
         "\x1b[2|00~é\x1b|[201|~\x03",
         {K(pc::KeyWord(0x82, 0)), kBreak}},
        {"a paste that never closes ends at the time-out",
         "\x1b[200~z<t>\x03",
         {K(CharacterKey('z')), kBreak}},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.input), c.keys) << c.name;
}

TEST(InputDecoder, PendingTellsTheHostToWait) {
    InputDecoder d;
    std::vector<KeyEvent> out;
    EXPECT_FALSE(d.Pending());
    d.Feed("\x1b[", out);
    EXPECT_TRUE(d.Pending());
    d.Feed("B", out);
    EXPECT_FALSE(d.Pending());
    // E2h opens a three-byte character, so the decoder has to wait for the other two.
    d.Feed("\xe2", out);
    EXPECT_TRUE(d.Pending());
    d.TimedOut(out);
    EXPECT_FALSE(d.Pending());
    // The dropped E2h leaves no event; Down, finished by the second read, is the only one.
    EXPECT_EQ(out, std::vector<KeyEvent>{X(kScanDown)});
}

}  // namespace
