#pragma once
// The fixed list of questions, asked one at a time on the form screen.
#include <cstdint>

#include "app/form_file.h"
#include "ui/bounded_string.h"

namespace app {

enum FormSection : int { General = 1, CoderSection = 2, ArtistSection = 3, DistSiteSection = 4,
                         WriterSection = 5 };

ui::BoundedString RunQuestionnaire(ApplicationKind kind);
void BeginSection(FormSection section);
ui::BoundedString AskQuestion(const ui::BoundedString& question, std::uint8_t limit);

}  // namespace app
