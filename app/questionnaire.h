#pragma once
// The fixed list of questions, asked one at a time on the form screen; every question and its
// answer become one line of the form file.
#include <cstdint>
#include <span>
#include <string_view>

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

// Asks every question for kind (Coder to Writer) and returns the abbreviation as typed.
ui::BoundedString RunQuestionnaire(ApplicationKind kind);
void BeginSection(FormSection section);
ui::BoundedString AskQuestion(const ui::BoundedString& question, std::uint8_t limit);

}  // namespace app
