#include "app/questionnaire.h"
// Placeholder until the questionnaire is built.
namespace app {
ui::BoundedString RunQuestionnaire(ApplicationKind) { return {}; }
void BeginSection(FormSection) {}
ui::BoundedString AskQuestion(const ui::BoundedString&, std::uint8_t) { return {}; }
}  // namespace app
