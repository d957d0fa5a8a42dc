#include "app/questionnaire.h"

#include "screen/console.h"
#include "screen/video.h"
#include "ui/cell_writer.h"
#include "ui/input_field.h"
#include "ui/strings.h"

namespace app {

namespace {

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
constexpr int kClearX = 17, kAnswerY = 21, kQuestionY = 22, kClearWidth = 50;
constexpr std::uint8_t kFieldX = 16;
constexpr std::uint8_t kAnswerAttr = 0x3F, kQuestionAttr = 0x3B;
// Questions with this limit are shown without "Type your " in front.
constexpr std::uint8_t kNoPrefixLimit = 49;

}  // namespace

ui::BoundedString RunQuestionnaire(ApplicationKind kind) {
    BeginSection(General);
    ui::BoundedString abbreviation;
    const std::span<const Question> general = SectionQuestions(General);
    for (std::size_t i = 0; i < general.size(); ++i) {
        const ui::BoundedString answer = AskQuestion(general[i].text, general[i].limit);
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
