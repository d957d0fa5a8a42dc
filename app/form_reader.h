#pragma once
// Reading a form file back: which kind of membership it applies for, the answer to each of its
// questions, and whether it was finished. It knows a form by the lines the writer writes, and
// reads what it can of a form that was cut short or changed on its way (a mail program's line
// ends or trimmed trailing spaces), saying which lines it could not read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/form_file.h"
#include "app/questions.h"

namespace app {

struct FormProblem {
    std::size_t line;  // counted from 1
    std::string what;
};

struct ReadForm {
    bool is_form = false;              // it begins as every form does
    ApplicationKind kind = Cancelled;  // Cancelled where the form does not say
    bool finished = false;             // it has its footer
    bool empty = false;                // not a byte in it: a run has only just begun it
    // One for each of ReadQuestions(kind), in code page 437 as written; none for a question
    // the form does not answer (not yet, or its line is lost).
    std::vector<std::optional<std::string>> answers;
    std::vector<FormProblem> problems;
};

// The lines of a file without their line ends (CR LF, or LF alone; a CR that ends the file is a
// line end cut short): a text after the last line end is a line too, and a file that ends in a
// line end has no empty line after it.
std::vector<std::string_view> FileLines(std::string_view bytes);

ReadForm ReadFormBytes(std::string_view bytes);
// The questions a form of `kind` asks, or the general ones alone when its kind is not known.
std::vector<Question> ReadQuestions(ApplicationKind kind);

}  // namespace app
