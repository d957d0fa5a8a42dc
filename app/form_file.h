#pragma once
// The form file: created under a working name, appended to by the questionnaire, finished with
// its footer and given its final name from the candidate's abbreviation.
//
// Every piece of text goes to the operating system the moment it is written, so a run that ends
// early leaves every confirmed answer on disk. Text is code page 437 with CR LF line ends.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ui/bounded_string.h"

namespace app {

enum ApplicationKind : int { Cancelled = 0, Coder = 1, DistSite = 2, Artist = 3, Writer = 4 };

// The sections of the form, numbered unlike ApplicationKind.
enum FormSection : int {
    General = 1,
    CoderSection = 2,
    ArtistSection = 3,
    DistSiteSection = 4,
    WriterSection = 5
};

inline constexpr std::string_view WorkingFormName = "QRB-APP.FRM";
inline constexpr std::string_view kLineEnd = "\r\n";

// The group's name in large letters, five lines of 51 characters.
extern const std::array<std::string_view, 5> FormLogo;
// The divider line that opens a section of the form, 76 characters.
std::string SectionHeaderLine(FormSection section);
// What follows "Apply form for: " in the form's head.
std::string_view KindWord(ApplicationKind kind);
// The lines a form of `kind` begins with (the logo and the kind) and the two it ends with once
// finished, without their line ends: what the writer writes, and what a reader knows a form by.
std::vector<std::string> FormHeadLines(ApplicationKind kind);
std::array<std::string, 2> FormFootLines();

// Whether a completed form was kept, and its final name.
extern bool FormKept;
extern ui::BoundedString FinalFormName;
// The name the kept form has on disk: FinalFormName; where an entry has that name (and cannot be
// replaced, or the folder is shared), the next free name of its stem (AB-AP2.FRM, AB-AP3.FRM...);
// the working name where the form was not renamed (the final name leaves the folder, or the
// folder refuses the rename).
ui::BoundedString KeptFormName();

void CreateFormFile(ApplicationKind kind);
// Appends text to the open form file; a line end is "\r\n". Nothing happens with no form open.
void WriteFormText(std::string_view text);
void FinishFormFile(const ui::BoundedString& abbreviation);

// When the form file could not be created, written or closed, the run still goes on; the exit
// shows FormFailureLine() in place of the reminder, and FormText() is printed after the run.
// A form without an abbreviation is discarded anyway, so its failure is not reported.
bool FormWriteFailed();
// One line of the credits (code page 437, under 80 characters): which file and why.
std::string FormFailureLine();
// The form as far as it was written, as UTF-8 with "\n" line ends: safe on a terminal.
std::string FormText();
// The same as it would be on disk: code page 437 with CR LF line ends.
std::string_view FormBytes();

// Back to the start of a run: no form, FormKept false, FinalFormName empty.
void ResetFormFileState();

}  // namespace app
