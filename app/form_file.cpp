#include "app/form_file.h"
// Placeholder until the form file is built.
namespace app {
bool FormKept = false;
ui::BoundedString FinalFormName;
void CreateFormFile(ApplicationKind) {}
void WriteFormText(std::string_view) {}
void FinishFormFile(const ui::BoundedString&) {}
bool FormWriteFailed() { return false; }
std::string FormFailureLine() { return {}; }
std::string FormText() { return {}; }
void ResetFormFileState() {}
}  // namespace app
