#pragma once
// The fixed list of questions of the form, section by section; every question and its answer
// become one line of the form file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/form_file.h"

namespace app {

struct Question {
    std::string_view text;
    std::uint8_t limit;  // the most characters the answer may have
};

// The general question whose answer, the abbreviation, names the finished form.
constexpr std::size_t kAbbreviationQuestion = 1;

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

}  // namespace app
