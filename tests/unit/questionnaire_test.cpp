/*
 * Answers whole questionnaires through a headless host and compares what they leave: the form file
 * on disk, byte for byte, and the text and attributes on the page. The keys are queued before the
 * questions are asked. A full run creates the form, shows the form screen, asks the questions and
 * finishes the form with the abbreviation they returned; only then is the file looked up under its
 * final name. File names are relative, so each test that writes a form makes its TempFolder first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/form_file.h"
#include "app/questionnaire.h"
#include "assets/assets.h"
#include "harness.h"
#include "pc/bios_keys.h"
#include "pc/clock.h"
#include "screen/console.h"
#include "screen/video.h"
#include "temp_folder.h"

using namespace app;
using namespace pc::keys;
using namespace testing_support;

namespace {

// One answer as typed: '\b' is Backspace, '\x01' the Left arrow, and each answer ends with
// Enter ('\r') or Esc ('\x1b').
using Answers = std::vector<std::string>;

// Seventeen answers shared by the four kinds. Each kind adds its own: Coder types 17 + 11 = 28,
// one for each question counted in the last test. An answer added or dropped here would shift the
// later ones to the wrong questions.
Answers GeneralAnswers(const std::string& abbreviation) {
    // A literal is cut after a \x code when the next letter is a hex digit: \xE1 followed directly
    // by e would be read as one longer code.
    return {
        "sILENT kite\r",
        abbreviation,
        "JOHN o'BRIEN\r",
        "\r",
        "jo@qrb.org\r",
        "Stra\xE1"
        "e 5\r",
        "m\x81nchen, bavaria\r",
        "germanyy\b\r",
        "80331\r",
        "+49 89 1234567 ext 99999 and more digits 1234\r",  // past the limit of 36
        "423\r",
        "01/02/80\r",
        "xy\x1b",
        "486dx2 66\r",
        "c64\x01/amiga\r",
        "\x1b",
        "nobody yet\r",
    };
}

Answers operator+(Answers a, const Answers& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Only queues the keys; the questions read them later. The inner loop takes unsigned char so that
// \xE1 reaches KeyWord as 225, not as a negative number where char is signed.
void Script(pc::headless::HeadlessHost& host, const Answers& answers) {
    for (const std::string& answer : answers)
        for (unsigned char c : answer) {
            if (c == '\b')
                host.Press(kBackspace);
            else if (c == '\x01')
                host.Press(Extended(kScanLeft));
            else if (c == '\r')
                host.Press(kEnter);
            else if (c == '\x1b')
                host.Press(kEsc);
            else
                host.Press(pc::KeyWord(c, 0));
        }
}

struct Scenario {
    ApplicationKind kind;
    const char* expected_file;  // in tests/data/forms
    Answers answers;
    // Cut to two characters but otherwise as typed: skx gives sk, and the blank in " x" stays.
    std::string abbreviation;  // as returned
    // Made from the abbreviation: sk gives SK-APP.FRM, and the blank of " x" is dropped. The bytes
    // \x82\x81 become é and ü in the name, still in lower case.
    std::string final_name;    // on disk
    // Always 23 characters, columns 29 to 51, with an odd blank on the left: the Writer title
    // takes 20 with its two marks, which leaves two blanks before and one after.
    std::string title;         // the title on the page at the end
    std::size_t lines;
};

std::vector<Scenario> Scenarios() {
    return {
        {Coder, "coder.frm",
         GeneralAnswers("skx\r") + Answers{"pascal, ASM, c\r", "tp7 & watcom\r", "dos\r",
                                           "6 years\r", "yes, a door or two\r",
                                           "qwk mailer, l\x82"
                                           "ech\r",
                                           "\r", "maybe\x1b", "\b\b\bmusic too\r", "sure\r",
                                           "thanx 4 reading!!\r"},
         "sk", "SK-APP.FRM",
         "  \xF9"
         "Coder Information\xF9  ",
         38},
        {Artist, "artist.frm",
         GeneralAnswers("ab\r") +
             Answers{"ansi/ascii\r", "big ones\bs\r", "\x1b", "9\r", "o'course\r", "\r"},
         "ab", "AB-APP.FRM",
         "  \xF9"
         "Artist Information\xF9 ",
         33},
        {DistSite, "distsite.frm",
         GeneralAnswers(" x\r") + Answers{"the dark tower\r", "guest/guest\r", "2gb\r",
                                          "+55 11 555-0101\r", "renegade 05-11\r",
                                          "usr courier 28.8\r", "4\r", "24h\r", "150\r", "elite\r",
                                          "ansi & demos\r", "qrb whq\r", "fidonet\r",
                                          "4:801/123.45678\r", "15:20*100\r", "bye\x1b"},
         " x", "X-APP.FRM",
         " \xF9"
         "DistSite Information\xF9",
         43},
        {Writer, "writer.frm",
         GeneralAnswers("\x82\x81\r") +
             Answers{"since '91\r", "2 years\r", "ascii ART & poetry\r", "10\r",
                     "that's all folks, that's all folks, that's all folks, "
                     "that's all\r"},
         "\x82\x81", "éü-APP.FRM",
         "  \xF9"
         "Writer Information\xF9 ",
         32},
    };
}

std::string Expected(const char* name) {
    return TempFolder::Read(std::string(RAVIVOZU_TEST_DATA) + "/forms/" + name);
}

TEST(Questionnaire, EachKindGivesItsFormByteForByte) {
    for (const Scenario& s : Scenarios()) {
        // A fresh folder for each scenario, since the check of the names below allows one file
        // only. Declared before the harness, it is also destroyed after it.
        TempFolder folder;
        Harness h;
        Script(h.host, s.answers);
        CreateFormFile(s.kind);
        screen::ShowScreen(assets::FormScreen());
        const ui::BoundedString abbreviation = RunQuestionnaire(s.kind);
        FinishFormFile(abbreviation);

        // Keys left over would mean that fewer questions were asked than the scenario answers.
        EXPECT_TRUE(h.host.script_done()) << s.expected_file;
        EXPECT_EQ(abbreviation.str(), s.abbreviation) << s.expected_file;
        EXPECT_EQ(folder.Names(), std::set<std::string>{s.final_name}) << s.expected_file;
        const std::string form = TempFolder::Read(s.final_name);
        EXPECT_EQ(form, Expected(s.expected_file)) << s.expected_file;
        // A fixed count beside the comparison: it still fails if the form and the expected file
        // both lose the same line.
        EXPECT_EQ(static_cast<std::size_t>(std::count(form.begin(), form.end(), '\n')), s.lines);
        EXPECT_EQ(h.Text(20, 29, 51), s.title) << s.expected_file;
        EXPECT_TRUE(FormKept);
        EXPECT_FALSE(FormWriteFailed());
    }
}

// A run that ends half-way (here Ctrl+Break in the seventh answer) leaves every confirmed
// answer on disk, and the question being answered.
TEST(Questionnaire, ConfirmedAnswersSurviveARunThatEndsEarly) {
    TempFolder folder;
    Harness h;
    const Answers general = GeneralAnswers("skx\r");
    // Six confirmed answers, then part of the seventh without Enter. The abbreviation is the Coder
    // scenario's, so its expected file can serve as the start of this form.
    Script(h.host, Answers(general.begin(), general.begin() + 6));
    h.host.Type("m\x81nch");
    h.host.Break();
    CreateFormFile(Coder);
    // The break leaves RunQuestionnaire as an exception, so FinishFormFile is not reached and the
    // form is read below under QRB-APP.FRM.
    EXPECT_THROW(RunQuestionnaire(Coder), pc::RunEnd);

    const std::string expected = Expected("coder.frm");
    std::size_t end = 0;
    // Each pass moves end just past the next line end, so substr(0, end) holds 13 whole lines. The
    // typed "m\x81nch" must not follow the question, as it was not confirmed.
    for (int line = 0; line < 13; ++line) end = expected.find("\r\n", end) + 2;
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"),
              expected.substr(0, end) + "                            City, State.:   ");
}

// What the candidate sees while answering: the question on row 22 from column 17 in 3Bh, the
// field on row 21 from column 16 in 3Fh, the section title on row 20 from column 29 in 30h.
TEST(Questionnaire, QuestionFieldAndTitleOnThePage) {
    struct Case {
        std::string question;
        std::uint8_t limit;
        std::string shown;
    };
    const Case cases[] = {
        {"e-mail.", 50, "Type your E-Mail."},
        {"ZIPCode.", 50, "Type your Zipcode."},
        {"2 Letter Abbreviation.", 2, "Type your 2 Letter Abbreviation."},
        {"Phone Number.", 36, "Type your Phone Number."},
        {"Fido Address (if available).", 12, "Type your Fido Address (If Available)."},
        {"NUP, Login Info.", 49, "Nup, Login Info."},
        {"How many nodes.", 49, "How Many Nodes."},
        {"Utils you've written in the past.", 49, "Utils You'Ve Written In The Past."},
        {"BBS' User Usage (Calls/Day:Users * 100)", 30,
         "Type your Bbs' User Usage (Calls/Day:Users * 100)"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        Harness h;
        CreateFormFile(DistSite);
        screen::ShowScreen(assets::FormScreen());
        // The page before the title and the questions are written, to compare the surrounding
        // cells with at the end.
        const auto picture = h.machine.page;
        BeginSection(DistSiteSection);
        // A long question and answer first: the next question clears them.
        h.host.Type(std::string(50, 'w') + "\r");
        AskQuestion("Hours/week you can devote to Quorbel?", 50);
        h.host.Type("ab");
        // Enter comes a second after the text, which gives the spinner time to draw behind "ab".
        h.host.PressAt(h.host.Now() + pc::Millis(1000), kEnter);
        AskQuestion(ui::BoundedString(c.question), c.limit);

        // The question has 50 columns, 17 to 66. A shown text must not be longer, as the
        // subtraction is unsigned; the longest here has 49 characters.
        const std::string shown = c.shown + std::string(50 - c.shown.size(), ' ');
        EXPECT_EQ(h.Text(22, 17, 66), shown) << c.question;
        EXPECT_EQ(h.Text(21, 16, 17), "ab") << c.question;
        // Text takes the row first, Char and Attr the column first. Any of the three spinner
        // characters will do.
        EXPECT_NE(std::string("\xFA\x04\xFE").find(static_cast<char>(h.Char(18, 21))),
                  std::string::npos)
            << c.question;  // the spinner stays behind the text
        EXPECT_EQ(h.Text(21, 19, 66), std::string(48, ' ')) << c.question;
        for (int x = 17; x <= 66; ++x) {
            EXPECT_EQ(h.Attr(x, 22), 0x3B) << c.question << " column " << x;
            EXPECT_EQ(h.Attr(x, 21), 0x3F) << c.question << " column " << x;
        }
        EXPECT_EQ(h.Attr(16, 21), 0x3F);
        EXPECT_EQ(h.Text(20, 29, 51),
                  " \xF9"
                  "DistSite Information\xF9");
        for (int x = 29; x <= 51; ++x) EXPECT_EQ(h.Attr(x, 20), 0x30) << x;
        // The picture around is untouched.
        for (auto [x, y] : {std::pair{15, 21}, {15, 22}, {67, 21}, {67, 22}, {28, 20}, {52, 20}}) {
            // A cell is two bytes, the character and then its attribute; both must be as before.
            const int at = pc::CellOffset(x, y);
            EXPECT_EQ(h.machine.page[at], picture[at]) << x << "," << y;
            EXPECT_EQ(h.machine.page[at + 1], picture[at + 1]) << x << "," << y;
        }
        // Just behind "ab", which fills columns 16 and 17.
        EXPECT_EQ(screen::ConsoleWhereX(), 18);
        EXPECT_EQ(screen::ConsoleWhereY(), 21);
    }
}

TEST(Questionnaire, TablesGiveTheNumberOfQuestionsOfEachKind) {
    struct Case {
        ApplicationKind kind;
        std::size_t questions;
    };
    // One question is in neither table, hence the 1. The totals match the answers scripted above:
    // 17 + 11, 17 + 6, 17 + 16 and 17 + 5.
    for (const Case& c : {Case{Coder, 28}, Case{Artist, 23}, Case{DistSite, 33}, Case{Writer, 22}})
        EXPECT_EQ(SectionQuestions(General).size() + SectionQuestions(SectionOf(c.kind)).size() + 1,
                  c.questions)
            << c.kind;
}

}  // namespace
