#include "app/form_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form_file.h"
#include "app/questionnaire.h"
#include "assets/assets.h"
#include "harness.h"
#include "pc/bios_keys.h"
#include "pc/host.h"
#include "screen/video.h"
#include "temp_folder.h"
#include "ui/strings.h"

using namespace app;
using namespace testing_support;

namespace {

using Answers = std::vector<std::string>;

// Simple answers for every question but the first `special` ones, which are given; each as long
// as its field takes.
Answers AnswersFor(ApplicationKind kind, Answers special = {}) {
    Answers answers = std::move(special);
    const std::vector<Question> questions = FormQuestions(kind);
    while (answers.size() < questions.size())
        answers.push_back(answers.size() == 1 ? "ab" : "answer " + std::to_string(answers.size()));
    for (std::size_t i = 0; i < answers.size(); ++i)
        answers[i].resize(std::min<std::size_t>(answers[i].size(), questions[i].limit));
    return answers;
}

std::string Fixture(const std::string& name) {
    return TempFolder::Read(std::string(RAVIVOZU_TEST_DATA) + "/forms/" + name);
}

// The form the program's questionnaire writes for these answers, typed one after the other and
// each confirmed with Enter; with `typed_of_last` set, the run ends (Ctrl+Break) after those
// answers while the next one is being typed.
std::string WrittenForm(ApplicationKind kind, const Answers& answers,
                        std::optional<std::string> typed_of_last = std::nullopt) {
    TempFolder folder;
    Harness h;
    for (const std::string& answer : answers) {
        h.host.Type(answer);
        h.host.Press(pc::keys::kEnter);
    }
    if (typed_of_last) {
        h.host.Type(*typed_of_last);
        h.host.Break();
    }
    CreateFormFile(kind);
    screen::ShowScreen(assets::FormScreen());
    try {
        FinishFormFile(RunQuestionnaire(kind));
    } catch (const pc::RunEnd&) {
        return TempFolder::Read(std::string(WorkingFormName));
    }
    return TempFolder::Read(KeptFormName().str());
}

// The answers as the form holds them.
std::vector<std::optional<std::string>> AsWritten(const Answers& typed) {
    std::vector<std::optional<std::string>> written;
    for (const std::string& answer : typed)
        written.push_back(ui::TitleCase(ui::BoundedString(answer)).str());
    return written;
}

std::string Bytes(int from, int to) {
    std::string bytes;
    for (int b = from; b <= to; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// A writer's form with every byte from 80h to FFh in its answers (these are letters and signs in
// code page 437, but C1 controls to an 8-bit terminal: 9Bh starts a control sequence, 9Dh an
// operating system command), beside answers that mean something to a spreadsheet or a table.
Answers EveryByteAnswers() {
    return AnswersFor(Writer, {
                                  "\x9D"
                                  "2;Pwned\x9C",
                                  "eb",
                                  "\x9B"
                                  "1G\x9B"
                                  "2K",
                                  "say \"hi\", then go",
                                  "=HYPERLINK(1)",
                                  "-5 +6",
                                  "'quoted'",
                                  "@home",
                                  "a:   b",
                                  "",
                                  " x",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  Bytes(0x80, 0xB0),
                                  Bytes(0xB1, 0xE1),
                                  Bytes(0xE2, 0xFF),
                                  "",
                                  "the end",
                              });
}

TEST(FormReader, ReadsBackEveryAnswerTheWriterWrote) {
    struct Case {
        ApplicationKind kind;
        Answers answers;
    };
    const Case cases[] = {
        {Coder, AnswersFor(Coder)},
        {DistSite, AnswersFor(DistSite, {"sILENT kite", "ab", "", "x:   y", "  two spaces"})},
        {Artist, AnswersFor(Artist)},
        {Writer, EveryByteAnswers()},
    };
    for (const Case& c : cases) {
        const ReadForm form = ReadFormBytes(WrittenForm(c.kind, c.answers));
        EXPECT_TRUE(form.is_form);
        EXPECT_EQ(form.kind, c.kind);
        EXPECT_TRUE(form.finished);
        EXPECT_EQ(form.answers, AsWritten(c.answers)) << KindWord(c.kind);
        EXPECT_TRUE(form.problems.empty()) << form.problems[0].line << form.problems[0].what;
    }
    // The form with every byte is a fixture of the command-line tests.
    EXPECT_EQ(WrittenForm(Writer, EveryByteAnswers()), Fixture("every_byte.frm"));
}

TEST(FormReader, ReadsTheFormsOfEachKind) {
    struct Case {
        const char* file;
        ApplicationKind kind;
        const char* abbreviation;
    };
    const Case cases[] = {{"coder.frm", Coder, "Sk"},
                          {"artist.frm", Artist, "Ab"},
                          {"distsite.frm", DistSite, " X"},
                          {"writer.frm", Writer, "\x82\x81"}};
    for (const Case& c : cases) {
        const ReadForm form = ReadFormBytes(Fixture(c.file));
        EXPECT_EQ(form.kind, c.kind) << c.file;
        EXPECT_TRUE(form.finished) << c.file;
        EXPECT_TRUE(form.problems.empty()) << c.file;
        ASSERT_EQ(form.answers.size(), FormQuestions(c.kind).size()) << c.file;
        EXPECT_EQ(form.answers[0], "Silent Kite");
        EXPECT_EQ(form.answers[1], c.abbreviation);
        EXPECT_EQ(form.answers[3], "") << "an empty answer is an answer";
        for (const auto& answer : form.answers) EXPECT_TRUE(answer.has_value()) << c.file;
    }
}

// A run that ends early leaves the confirmed answers and the head of the question being
// answered: that question has no answer yet, and the form is not finished.
TEST(FormReader, APartialFormHasItsConfirmedAnswers) {
    const Answers all = AnswersFor(Coder);
    const Answers confirmed(all.begin(), all.begin() + 5);
    const ReadForm form = ReadFormBytes(WrittenForm(Coder, confirmed, "half an answ"));
    EXPECT_TRUE(form.is_form);
    EXPECT_EQ(form.kind, Coder);
    EXPECT_FALSE(form.finished);
    EXPECT_TRUE(form.problems.empty());
    std::vector<std::optional<std::string>> expected = AsWritten(confirmed);
    expected.resize(FormQuestions(Coder).size());
    EXPECT_EQ(form.answers, expected);

    // Cut anywhere (a copy cut short, a disk that filled up), a form never gives an answer it
    // did not hold, and only the whole of it is finished.
    const std::string whole = Fixture("distsite.frm");
    const ReadForm full = ReadFormBytes(whole);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const ReadForm cut = ReadFormBytes(std::string_view(whole).substr(0, size));
        EXPECT_TRUE(cut.is_form) << size;
        EXPECT_TRUE(cut.problems.empty())
            << size << ": line " << cut.problems[0].line << " " << cut.problems[0].what;
        EXPECT_EQ(cut.finished, size >= whole.size() - 2) << size;
        for (std::size_t i = 0; i < cut.answers.size(); ++i)
            if (cut.answers[i]) {
                EXPECT_EQ(cut.answers[i], full.answers[i]) << size;
            }
    }
}

// What mail programs and editors do to a text: LF line ends, trailing spaces taken away, blank
// lines; the form reads the same.
TEST(FormReader, ToleratesWhatMailDoesToAForm) {
    const std::string form = Fixture("coder.frm");
    std::string changed;
    for (std::string_view line : FileLines(form)) {
        while (line.ends_with(' ')) line.remove_suffix(1);
        changed += std::string(line) + "\n\n";
    }
    const ReadForm read = ReadFormBytes(changed);
    EXPECT_TRUE(read.finished);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.answers, ReadFormBytes(form).answers);
}

TEST(FormReader, SaysWhichLinesItCannotRead) {
    const std::string form = Fixture("artist.frm");
    std::vector<std::string> lines;
    for (std::string_view line : FileLines(form)) lines.emplace_back(line);
    const auto join = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<FormProblem> problems;
        bool finished;
        std::vector<std::size_t> unanswered;  // questions, from 0
    };
    std::vector<std::string> inserted = lines, lost = lines, after = lines, kind = lines;
    inserted.insert(inserted.begin() + 11, "\x1B[2J a line of somebody's own");
    lost.erase(lost.begin() + 9, lost.begin() + 11);  // Real Name. and Other Aliases.
    after.push_back("-- ");
    after.push_back("sent from my BBS");
    kind[5] = "Apply form for: Juggler";
    const Case cases[] = {
        {"a line put in",
         inserted,
         {{12, "not a line of the form (\"e-mail.\" was expected)"}},
         true,
         {}},
        {"lines lost",
         lost,
         {{10, "lines of the form are missing before it, from \"Real Name.\""}},
         true,
         {2, 3}},
        {"text after the end",
         after,
         {{34, "text after the end of the form"}, {35, "text after the end of the form"}},
         true,
         {}},
        // The section's divider still tells the kind.
        {"the kind changed",
         kind,
         {{6, "not a line of the form (the kind of membership was expected)"}},
         true,
         {}},
    };
    for (const Case& c : cases) {
        const ReadForm read = ReadFormBytes(join(c.lines));
        EXPECT_EQ(read.kind, Artist) << c.what;
        EXPECT_EQ(read.finished, c.finished) << c.what;
        ASSERT_EQ(read.problems.size(), c.problems.size()) << c.what;
        for (std::size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(read.problems[i].line, c.problems[i].line) << c.what;
            EXPECT_EQ(read.problems[i].what, c.problems[i].what) << c.what;
        }
        for (std::size_t i = 0; i < read.answers.size(); ++i) {
            const bool unanswered =
                std::find(c.unanswered.begin(), c.unanswered.end(), i) != c.unanswered.end();
            EXPECT_EQ(read.answers[i].has_value(), !unanswered) << c.what << " " << i;
        }
    }

    // With neither the kind nor a section's divider, the general answers are all it reads.
    std::vector<std::string> no_kind(lines.begin(), lines.begin() + 24);
    no_kind[5] = "Apply form for: ";
    const ReadForm general = ReadFormBytes(join(no_kind));
    EXPECT_EQ(general.kind, Cancelled);
    EXPECT_FALSE(general.finished);
    ASSERT_EQ(general.answers.size(), SectionQuestions(General).size());
    EXPECT_EQ(general.answers[2], "John O'Brien");
    ASSERT_EQ(general.problems.size(), 1u);
    EXPECT_EQ(general.problems[0].line, 6u);
    EXPECT_EQ(general.problems[0].what, "the kind of membership cannot be read");

    for (const std::string& text :
         {std::string("hello\r\n"), std::string("hello"), "\x1B]2;title\a\r\n" + form}) {
        const ReadForm other = ReadFormBytes(text);
        EXPECT_FALSE(other.is_form);
        ASSERT_EQ(other.problems.size(), 1u);
        EXPECT_EQ(other.problems[0].line, 1u);
        EXPECT_EQ(other.problems[0].what, "not a form: it does not begin as a form does");
    }
}

}  // namespace
