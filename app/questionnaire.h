#pragma once
// The questions of the form (app/questions.h), asked one at a time on the form screen.
#include <cstdint>

#include "app/form_file.h"
#include "app/questions.h"
#include "ui/bounded_string.h"

namespace app {

// Asks every question for kind (Coder to Writer) and returns the abbreviation as typed.
ui::BoundedString RunQuestionnaire(ApplicationKind kind);
void BeginSection(FormSection section);
ui::BoundedString AskQuestion(const ui::BoundedString& question, std::uint8_t limit);

}  // namespace app
