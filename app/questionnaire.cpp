/*
 * Puts a fixed series of questions to the candidate and writes each question and answer to the
 * form file as it goes. RunQuestionnaire drives it: the general list, the list of the chosen kind,
 * then the closing question, with BeginSection opening each list and AskQuestion doing one prompt,
 * edit and write. FormQuestions builds the same sequence as data without asking, so a change to
 * the order in one must be made in the other. RunApplication creates the form file and puts up the
 * form screen beforehand, since the code here only adds lines to the one and redraws parts of the
 * other.
 */
#include "app/questionnaire.h"

#include "screen/console.h"
#include "screen/video.h"
#include "ui/cell_writer.h"
#include "ui/input_field.h"
#include "ui/strings.h"

namespace app {

namespace {

// A limit does two jobs: it caps the answer, and the value 49 also drops the "Type your " prefix.
// Changing 50 to 49 here therefore changes the wording on screen too.
constexpr Question kGeneral[] = {
    {"Handle.", 50},
    {"2 Letter Abbreviation.", 2},
    {"Real Name.", 50},
    {"Other Aliases.", 50},
    {"e-mail.", 50},
    {"Street Address.", 50},
    {"City, State.", 50},
    {"Country.", 50},
    {"ZIPCode.", 50},
    {"Phone Number.", 36},
    {"Current Age.", 2},
    {"Birthdate.", 8},
    {"Current Ocupation.", 40},
    {"Current Machine.", 40},
    {"Past Machines.", 40},
    {"Current Affils.", 50},
    {"Who you know in Quorbel?", 49},
};
// Position of "2 Letter Abbreviation." in kGeneral, counted from 0. It has to move with that
// entry, or RunQuestionnaire returns the answer to another question.
constexpr std::size_t kAbbreviationQuestion = 1;

constexpr Question kCoder[] = {
    {"Languages you Program.", 49},
    {"Which Compilers do you use?", 49},
    {"Operational Systems you program?", 49},
    {"How many years of Experience", 49},
    {"Did you write BBS Utils?", 49},
    {"Utils you've written in the past.", 49},
    {"Hours/week you can devote to Quorbel?", 49},
    {"Can you provide sources for Qrb?", 49},
    {"What else can you contribute?", 49},
    {"Can you call us at least once a week?", 49},
};

constexpr Question kArtist[] = {
    {"Whatta kind of art do you made [ANSI/ASCII/RIP/VGA]", 49},
    {"Whatta Kind of Ansies do you made?", 49},
    {"Whatta Kind of Gifs do you made?", 49},
    {"How do you define yourself (1-10)", 49},
    {"Can you help our coders with screens?", 49},
};

constexpr Question kDistSite[] = {
    {"Board name.", 36},
    {"NUP, Login Info.", 49},
    {"BBS' Total Storage", 30},
    {"BBS Phone Number.", 36},
    {"BBS Software.", 50},
    {"BBS' Modem type", 50},
    {"How many nodes.", 49},
    {"Online hours.", 49},
    {"How many callers.", 49},
    {"BBS' callers type.", 50},
    {"BBS' type of mail/files.", 50},
    {"BBS' Current Affils.", 50},
    {"BBS' Active Nets.", 50},
    {"Fido Address (if available).", 12},
    {"BBS' User Usage (Calls/Day:Users * 100)", 30},
};

constexpr Question kWriter[] = {
    {"How long you're modeming?", 49},
    {"How long you're writing?", 49},
    {"Whatta kind of texts do you write?", 49},
    {"What's your self-rating (0-10)?", 49},
};

// Screen titles, 23 characters each so that one covers the other; F9h is the centred dot.
// clang-format off
constexpr std::string_view kTitles[] = {
    " \xF9" "General Information\xF9 ",
    "  \xF9" "Coder Information\xF9  ",
    "  \xF9" "Artist Information\xF9 ",
    " \xF9" "DistSite Information\xF9",
    "  \xF9" "Writer Information\xF9 ",
};
// clang-format on

// Where the form screen leaves room for the questionnaire.
constexpr std::uint8_t kTitleX = 29, kTitleY = 20, kTitleAttr = 0x30;
// Blanking starts at column 17 and runs 50 cells, so it reaches column 66 on both the answer row
// and the question row.
constexpr int kClearX = 17, kAnswerY = 21, kQuestionY = 22, kClearWidth = 50;
constexpr std::uint8_t kFieldX = 16;
constexpr std::uint8_t kAnswerAttr = 0x3F, kQuestionAttr = 0x3B;
// Questions with this limit are shown without "Type your " in front.
constexpr std::uint8_t kNoPrefixLimit = 49;
// The form file lines its questions up to end in this column.
constexpr int kQuestionColumn = 40;

}  // namespace

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this source file.
const Question ClosingQuestion = {"Any Additional Comments? Write'em...", 49};

std::span<const Question> SectionQuestions(FormSection section) {
    switch (section) {
        case General:
            return kGeneral;
        case CoderSection:
            return kCoder;
        case ArtistSection:
            return kArtist;
        case DistSiteSection:
            return kDistSite;
        case WriterSection:
            return kWriter;
    }
    // Reached only by a value that matches no case; the empty span makes the asking loop run zero
    // times.
    return {};
}

FormSection SectionOf(ApplicationKind kind) {
    switch (kind) {
        case Coder:
            return CoderSection;
        case DistSite:
            return DistSiteSection;
        case Artist:
            return ArtistSection;
        case Writer:
            return WriterSection;
        // Cancelled has no section of its own and gets General, but RunApplication returns before
        // any question is asked for it.
        case Cancelled:
            break;
    }
    return General;
}

// For Coder this gives 17 general, 10 coder and 1 closing question, 28 in all. The copied entries
// still view string literals, so their text outlives the vector.
std::vector<Question> FormQuestions(ApplicationKind kind) {
    std::vector<Question> questions(std::begin(kGeneral), std::end(kGeneral));
    const std::span<const Question> section = SectionQuestions(SectionOf(kind));
    questions.insert(questions.end(), section.begin(), section.end());
    questions.push_back(ClosingQuestion);
    return questions;
}

std::string QuestionLineHead(std::string_view question) {
    // "Handle." has 7 characters and gets 33 spaces, ending in column 40 with the colon in 41. The
    // size is made an int before subtracting, so a 51-character question gives -11 and not a huge
    // unsigned number.
    const auto pad = static_cast<std::int16_t>(kQuestionColumn - static_cast<int>(question.size()));
    return (ui::RepeatString(pad, " ") + ui::TitleCase(question)).str() + ":   ";
}

ui::BoundedString RunQuestionnaire(ApplicationKind kind) {
    BeginSection(General);
    ui::BoundedString abbreviation;
    for (std::size_t i = 0; i < std::size(kGeneral); ++i) {
        const ui::BoundedString answer = AskQuestion(kGeneral[i].text, kGeneral[i].limit);
        // Only this answer is kept, for FinishFormFile; the others are already in the form file
        // when AskQuestion returns.
        if (i == kAbbreviationQuestion) abbreviation = answer;
    }
    const FormSection section = SectionOf(kind);
    BeginSection(section);
    for (const Question& q : SectionQuestions(section)) AskQuestion(q.text, q.limit);
    AskQuestion(ClosingQuestion.text, ClosingQuestion.limit);
    return abbreviation;
}

void BeginSection(FormSection section) {
    WriteFormText(SectionHeaderLine(section) + std::string(kLineEnd));
    // The titles are indexed by distance from General, so kTitles must stay in the order of the
    // FormSection values.
    ui::WriteCells(kTitleX, kTitleY, kTitles[section - General], kTitleAttr);
}

ui::BoundedString AskQuestion(const ui::BoundedString& question, std::uint8_t limit) {
    using namespace screen;
    const ui::BoundedString shown = ui::TitleCase(question);

    // ConsoleAttr is shared state that colours the writes after it, so it is set anew for each
    // row: the old answer is blanked in the answer colour, the old question in its own.
    ConsoleAttr = kAnswerAttr;
    WaitRetrace();
    ConsoleGoto(kClearX, kAnswerY);
    ConsoleWrite(ui::RepeatString(kClearWidth, " "));
    ConsoleAttr = kQuestionAttr;
    ConsoleGoto(kClearX, kQuestionY);
    WaitRetrace();
    ConsoleWrite(ui::RepeatString(kClearWidth, " "));
    // Writing the blanks moved the cursor along the row, so it goes back to the start for the new
    // text.
    ConsoleGoto(kClearX, kQuestionY);
    WaitRetrace();
    if (limit != kNoPrefixLimit) ConsoleWrite("Type your ");
    ConsoleWrite(shown);

    // The head carries no line end; the answer written after the edit completes the same line.
    WriteFormText(QuestionLineHead(question.view()));

    ui::InputField field;
    ui::SetupField(field, "", kFieldX, kAnswerY, kAnswerAttr, limit, "");
    ui::EditField(field);  // Esc ends the answer like Enter: the question is never skipped
    // The form gets the title-cased answer, while the caller gets the text as typed.
    WriteFormText(ui::TitleCase(field.Text) + kLineEnd);
    return field.Text;
}

}  // namespace app
