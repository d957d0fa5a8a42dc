// Whole runs from the command line to the exit code, on the headless host: the order of the
// phases, what the options change and what they leave alone, and every way a break ends a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/form_file.h"
#include "app/startup.h"
#include "assets/assets.h"
#include "flow_scenario.h"
#include "harness.h"
#include "pc/bios_keys.h"
#include "pc/shared_folder.h"
#include "temp_folder.h"

using namespace testing_support;
using pc::keys::Extended;

namespace {

// What a frame shows, told by the pictures each phase puts up.
enum class Shown { Blank, Intro, Menu, Form, Exit, Credits, Other };

Shown Classify(const pc::TextPage& page) {
    for (const assets::Bytes intro : {assets::IntroScreen1(), assets::IntroScreen2(),
                                      assets::IntroScreen3(), assets::IntroScreen4()})
        if (SameRows(page, intro)) return Shown::Intro;
    // The menu's bar covers the bottom row, the questionnaire rows 20 to 22.
    if (SameRows(page, assets::MenuScreen().first(24 * 160))) return Shown::Menu;
    if (SameRows(page, assets::FormScreen().first(19 * 160))) return Shown::Form;
    if (SameRows(page, assets::ExitScreen())) return Shown::Exit;
    std::string characters;
    for (int i = 0; i < pc::kPageBytes; i += 2) characters.push_back(static_cast<char>(page[i]));
    if (characters.starts_with(" \xFE Thanx for Using RAVIVOZU;")) return Shown::Credits;
    if (characters == std::string(2000, ' ')) return Shown::Blank;
    return Shown::Other;
}

// The pictures of a run in the order they were on show, each stretch counted once.
std::vector<Shown> Phases(const pc::headless::HeadlessHost& host) {
    std::vector<Shown> phases;
    for (const pc::headless::Frame& f : host.frames()) {
        const Shown shown = Classify(f.page);
        if (shown != Shown::Blank && (phases.empty() || phases.back() != shown))
            phases.push_back(shown);
    }
    return phases;
}

// The questions as the candidate saw them on row 22, in order, each once.
std::vector<std::string> QuestionsShown(const pc::headless::HeadlessHost& host) {
    const auto row_of = [](std::span<const std::uint8_t> page) {
        std::string row;
        for (int x = 17; x <= 66; ++x)
            row.push_back(static_cast<char>(page[pc::CellOffset(x, 22)]));
        return row;
    };
    const std::string picture = row_of(assets::FormScreen());
    std::vector<std::string> shown;
    for (const pc::headless::Frame& f : host.frames()) {
        if (Classify(f.page) != Shown::Form) continue;
        std::string row = row_of(f.page);
        if (row == picture) continue;
        row.erase(row.find_last_not_of(' ') + 1);
        if (!row.empty() && (shown.empty() || shown.back() != row)) shown.push_back(row);
    }
    return shown;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

bool PageHolds(const pc::TextPage& page, const std::string& text) {
    std::string characters;
    for (int i = 0; i < pc::kPageBytes; i += 2) characters.push_back(static_cast<char>(page[i]));
    return characters.find(text) != std::string::npos;
}

// Keys as typed: '\r' Enter, '\x1b' Esc, '\b' Backspace, '\x01' the Right arrow; any other
// byte is an ordinary key.
std::vector<std::uint16_t> Typed(const std::string& typed) {
    std::vector<std::uint16_t> keys;
    for (unsigned char c : typed) {
        switch (c) {
            case '\r':
                keys.push_back(pc::keys::kEnter);
                break;
            case '\x1b':
                keys.push_back(pc::keys::kEsc);
                break;
            case '\b':
                keys.push_back(pc::keys::kBackspace);
                break;
            case '\x01':
                keys.push_back(Extended(pc::keys::kScanRight));
                break;
            default:
                keys.push_back(pc::keys::CharacterKey(c));
        }
    }
    return keys;
}

// One whole run in a fresh folder, on a card that logs its writes, or on none.
struct WholeRun {
    TempFolder folder;
    LoggingChip card;
    Harness h{kNoAdLib};
    int code = -1;

    explicit WholeRun(bool adlib = true) {
        if (adlib) h.machine.fm = &card;
    }
    void Keys(const std::vector<std::uint16_t>& keys) {
        for (std::uint16_t k : keys) h.host.Press(k);
    }
    // A steady typist: a key every `step` from `start` on, whether the program asks or not.
    void KeysAt(pc::Time start, pc::Time step, const std::vector<std::uint16_t>& keys) {
        for (std::uint16_t k : keys) h.host.PressAt(start += step, k);
    }
    void Answers(const std::string& typed) { Keys(Typed(typed)); }
    int Run(std::vector<std::string> args = {}) { return code = h.Run(std::move(args)); }
};

// Enter at every question but the first three.
const std::string kCoderAnswers = "Silent kite\rab\rJohn\r" + std::string(25, '\r');

TEST(RunSequence, PhasesRunOnceEachInOrderAndTheRunEndsWithZero) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> menu_keys;
        std::string answers;
        std::vector<Shown> phases;
        std::set<std::string> files;
        int credit_rows;
    };
    using enum Shown;
    // Each run starts on what an earlier run could have left: a kept form, the options off.
    const Case cases[] = {
        {"coder",
         {pc::keys::kEnter},
         kCoderAnswers,
         {Intro, Menu, Form, Exit, Credits},
         {"AB-APP.FRM"},
         7},
        {"cancel",
         {Extended(pc::keys::kScanRight), pc::keys::kEsc},
         "",
         {Intro, Menu, Exit, Credits},
         {},
         6},
    };
    for (const Case& c : cases) {
        WholeRun run;
        app::FormKept = true;
        app::FinalFormName = "XY-APP.FRM";
        app::VgaEnabled = app::SoundEnabled = false;
        run.Keys({pc::keys::kEnter});
        run.Keys(c.menu_keys);
        run.Answers(c.answers);
        EXPECT_EQ(run.Run(), 0) << c.what;
        EXPECT_TRUE(run.h.host.script_done()) << c.what;
        EXPECT_EQ(Phases(run.h.host), c.phases) << c.what;
        EXPECT_EQ(run.folder.Names(), c.files) << c.what;
        for (int y = 1; y <= 25; ++y)
            EXPECT_EQ(run.h.Text(y) == std::string(80, ' '), y > c.credit_rows) << c.what << y;
        if (c.files.empty()) continue;
        const std::vector<std::string> form = Lines(TempFolder::Read("AB-APP.FRM"));
        ASSERT_EQ(form.size(), 38u);
        EXPECT_EQ(form[5], "Apply form for: Coder ");
        EXPECT_EQ(form[7], "                                 Handle.:   Silent Kite");
        EXPECT_EQ(form[8], "                  2 Letter Abbreviation.:   Ab");
        EXPECT_EQ(form[37], "<EOF>");
        EXPECT_NE(run.h.Text(6).find("(AB-APP.FRM)"), std::string::npos);
    }
}

TEST(RunSequence, NovgaAndNosoundChangeNeitherPhasesNorQuestionsNorTheForm) {
    // An artist: two steps right on the menu; answers with corrections, an Esc, an arrow key.
    const std::string answers = "kite\rqx\b\b q\rJo\x01hn\rxy\x1b" + std::string(13, '\r') +
                                "ansi\r\r\r\r\r" + std::string(40, 'w') + "\r";
    struct Outcome {
        int code;
        std::vector<Shown> phases;
        std::vector<std::string> questions;
        std::set<std::string> files;
        std::string form;
    };
    const std::vector<std::vector<std::string>> command_lines = {
        {}, {"NOVGA"}, {"nosound"}, {"NoSound", "x", "novga"}};
    std::vector<Outcome> outcomes;
    for (const auto& args : command_lines) {
        WholeRun run;
        // At a steady pace, so that every picture and question is on show for a while: the
        // prompt, the menu (two steps right), then the answers once the form is surely up.
        run.KeysAt(pc::Millis(8000), 0, {pc::keys::kEnter});
        run.KeysAt(pc::Millis(12000), pc::Millis(300), Typed("\x01\x01\r"));
        run.KeysAt(pc::Millis(20000), pc::Millis(150), Typed(answers));
        const int code = run.Run(args);
        const bool nosound = !args.empty() && args[0] != "NOVGA";
        EXPECT_EQ(app::MusicActive, !nosound) << args.size();
        outcomes.push_back({code, Phases(run.h.host), QuestionsShown(run.h.host),
                            run.folder.Names(), TempFolder::Read("Q-APP.FRM")});
    }
    const Outcome& plain = outcomes[0];
    ASSERT_EQ(plain.code, 0);
    ASSERT_EQ(plain.files, std::set<std::string>{"Q-APP.FRM"});
    ASSERT_EQ(Lines(plain.form).size(), 33u);
    ASSERT_EQ(plain.questions.size(), 23u);
    EXPECT_EQ(plain.questions[1], "Type your 2 Letter Abbreviation.");
    EXPECT_EQ(plain.questions[17], "Whatta Kind Of Art Do You Made [Ansi/Ascii/Rip/Vga");
    for (std::size_t i = 1; i < outcomes.size(); ++i) {
        const Outcome& o = outcomes[i];
        EXPECT_EQ(o.code, plain.code) << i;
        EXPECT_EQ(o.phases, plain.phases) << i;
        EXPECT_EQ(o.questions, plain.questions) << i;
        EXPECT_EQ(o.files, plain.files) << i;
        EXPECT_EQ(o.form, plain.form) << i;
    }
}

TEST(RunSequence, WithoutACardNosoundMakesNoDifference) {
    std::vector<pc::headless::Frame> frames[2];
    pc::Time end[2];
    for (int i = 0; i < 2; ++i) {
        WholeRun run(kNoAdLib);
        run.Keys({pc::keys::kEnter, pc::keys::kEnter});
        run.Answers(kCoderAnswers);
        EXPECT_EQ(run.Run(i ? std::vector<std::string>{"NOSOUND"} : std::vector<std::string>{}), 0);
        EXPECT_FALSE(app::MusicActive) << i;
        frames[i] = run.h.host.frames();
        end[i] = run.h.host.Now();
    }
    // The same pictures at the same moments, to the end.
    EXPECT_EQ(end[0], end[1]);
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        ASSERT_EQ(frames[0][i].at, frames[1][i].at) << i;
        ASSERT_TRUE(frames[0][i] == frames[1][i]) << i;  // the same picture
    }
}

TEST(RunSequence, BreakAtEachPhaseEnds255WithTheMusicStoppedAndTheAnswersKept) {
    // The whole run without a break, for its form and the moment its exit picture appears.
    std::string complete_form;
    pc::Time exit_shown = 0;
    {
        WholeRun run;
        run.Keys({pc::keys::kEnter, pc::keys::kEnter});
        run.Answers(kCoderAnswers);
        ASSERT_EQ(run.Run(), 0);
        complete_form = TempFolder::Read("AB-APP.FRM");
        for (const pc::headless::Frame& f : run.h.host.frames())
            if (!exit_shown && Classify(f.page) == Shown::Exit) exit_shown = f.at;
        ASSERT_GT(exit_shown, 0);
        ASSERT_FALSE(PageHolds(run.h.machine.page, "^C"));
    }
    const std::vector<std::string> complete = Lines(complete_form);
    ASSERT_GT(complete.size(), 10u) << complete_form;
    // The form as a break in the fourth answer leaves it: three answers, then the question.
    std::string three_answers;
    for (int line = 0; line < 10; ++line) three_answers += complete[line] + "\r\n";
    three_answers += complete[10].substr(0, complete[10].find(":   ") + 4);

    struct Case {
        const char* what;
        std::vector<std::uint16_t> keys;
        std::string answers;  // then the break
        bool at_exit;         // the break comes while the exit picture shows
        std::set<std::string> files;
        std::string form;  // of the one file, if any
    };
    const Case cases[] = {
        {"intro prompt", {}, "", false, {}, ""},
        {"menu", {pc::keys::kEnter, Extended(pc::keys::kScanRight)}, "", false, {}, ""},
        {"fourth question",
         {pc::keys::kEnter, pc::keys::kEnter},
         "Silent kite\rab\rJohn\rpar",
         false,
         {"QRB-APP.FRM"},
         three_answers},
        {"exit",
         {pc::keys::kEnter, pc::keys::kEnter},
         kCoderAnswers,
         true,
         {"AB-APP.FRM"},
         complete_form},
    };
    for (const Case& c : cases) {
        WholeRun run;
        run.Keys(c.keys);
        run.Answers(c.answers);
        if (c.at_exit) {
            run.h.host.BreakAt(exit_shown + pc::Millis(500));
        } else {
            run.h.host.Break();
            run.Keys({pc::keys::kEnter, pc::keys::kEnter});  // never read
        }
        EXPECT_EQ(run.Run(), 255) << c.what;
        EXPECT_TRUE(PageHolds(run.h.machine.page, "^C")) << c.what;
        EXPECT_TRUE(app::MusicActive) << c.what;
        EXPECT_EQ(run.folder.Names(), c.files) << c.what;
        if (!c.files.empty()) {
            EXPECT_EQ(TempFolder::Read(*c.files.begin()), c.form) << c.what;
        }
        // The card is quiet: every channel keyed off, and no tick writes to it any more.
        for (std::uint8_t reg = 0xB0; reg <= 0xB8; ++reg) {
            const auto last =
                std::find_if(run.card.writes.rbegin(), run.card.writes.rend(),
                             [&](const LoggingChip::Write& w) { return w.reg == reg; });
            if (last != run.card.writes.rend()) {
                EXPECT_EQ(last->value & 0x20, 0) << c.what;
            }
        }
        ASSERT_FALSE(run.card.writes.empty());
        run.card.writes.clear();
        run.h.host.WaitUntil(run.h.host.Now() + pc::Millis(3000));
        EXPECT_TRUE(run.card.writes.empty()) << c.what;
    }
}

// Callers one after the other in one folder: one hangs up in the middle of the questions, then
// two give the same abbreviation. The broken-off form stays as it was left, and as a door each
// finished form keeps a file of its own, which its reminder names; a run alone replaces the
// candidate's older form, as ever.
TEST(RunSequence, CallersInOneFolderKeepTheirForms) {
    for (const bool door : {true, false}) {
        TempFolder shared;
        pc::SetFolderShared(door);
        const auto call = [&](const std::string& answers, bool hang_up) {
            WholeRun run(false);
            std::filesystem::current_path(shared.path());  // the folder every caller shares
            run.Keys({pc::keys::kEnter, pc::keys::kEnter});
            run.Answers(answers);
            if (hang_up) run.h.host.Break();
            EXPECT_EQ(run.Run({"NOVGA"}), hang_up ? 255 : 0);
            std::string reminder = run.h.Text(std::size(kCredits) + 1);
            return reminder.substr(0, reminder.find_last_not_of(' ') + 1);
        };
        call("Silent kite\rab\rJohn\r", true);
        const std::string left = TempFolder::Read("QRB-APP.FRM");
        EXPECT_EQ(call("Silent kite\rab\rJohn\r" + std::string(25, '\r'), false),
                  ReminderLine("AB-APP.FRM"));
        const std::string second = door ? "AB-AP2.FRM" : "AB-APP.FRM";
        EXPECT_EQ(call("Grey heron\rab\rJane\r" + std::string(25, '\r'), false),
                  ReminderLine(second));
        pc::SetFolderShared(false);

        EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), left);
        EXPECT_TRUE(
            left.ends_with("Real Name.:   John\r\n" + std::string(26, ' ') + "Other Aliases.:   "))
            << left;
        std::set<std::string> files{"QRB-APP.FRM", "AB-APP.FRM"};
        if (door) files.insert("AB-AP2.FRM");
        EXPECT_EQ(shared.Names(), files);
        EXPECT_NE(TempFolder::Read(second).find("Handle.:   Grey Heron\r\n"), std::string::npos);
        if (door) {
            EXPECT_NE(TempFolder::Read("AB-APP.FRM").find("Handle.:   Silent Kite\r\n"),
                      std::string::npos);
        }
    }
}

}  // namespace
