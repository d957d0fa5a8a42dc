#pragma once
// The fixed list of questions, asked one at a time on the form screen; every question and its
// answer become one line of the form file.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/form_file.h"
#include "ui/bounded_string.h"

namespace app {

struct Question {
    std::string_view text;
    std::uint8_t limit;  // the most characters the answer may have
};

// The questions of a section, in the order they are asked.
std::span<const Question> SectionQuestions(FormSection section);
// The section that follows the general one for an application kind.
FormSection SectionOf(ApplicationKind kind);
extern const Question ClosingQuestion;
// Every question a form of `kind` asks, in the order asked: the general ones, the kind's, and
// the closing one.
std::vector<Question> FormQuestions(ApplicationKind kind);
// A question's line in the form up to where its answer begins: the question title-cased, ending
// in column 40 where it is shorter, then a colon and three spaces.
std::string QuestionLineHead(std::string_view question);

// Asks every question for kind (Coder to Writer) and returns the abbreviation as typed.
ui::BoundedString RunQuestionnaire(ApplicationKind kind);
void BeginSection(FormSection section);
ui::BoundedString AskQuestion(const ui::BoundedString& question, std::uint8_t limit);

}  // namespace app
