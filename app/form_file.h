#pragma once
// The form file: created under a working name, appended to by the questionnaire, finished with
// its footer and given its final name from the candidate's abbreviation.
#include <string>
#include <string_view>

#include "ui/bounded_string.h"

namespace app {

enum ApplicationKind : int { Cancelled = 0, Coder = 1, DistSite = 2, Artist = 3, Writer = 4 };

extern bool FormKept;
extern ui::BoundedString FinalFormName;

void CreateFormFile(ApplicationKind kind);
// Appends text to the open form file; a line end is "\r\n".
void WriteFormText(std::string_view text);
void FinishFormFile(const ui::BoundedString& abbreviation);

// When the form file could not be created, written or closed, the run still goes on; the exit
// shows FormFailureLine() in place of the reminder, and FormText() is printed after the run.
bool FormWriteFailed();
std::string FormFailureLine();
std::string FormText();

// Back to the start of a run: no form, FormKept false, FinalFormName empty.
void ResetFormFileState();

}  // namespace app
