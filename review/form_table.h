#pragma once
// What the reviewer reads: the list of the forms, a form as text, and every form as a row of a
// table (CSV or JSON). All of it UTF-8, every code-page-437 character as the glyph the program
// shows for it, so that nothing of a candidate's answers can act on a terminal or a script.
#include <string>
#include <string_view>
#include <vector>

#include "review/form_folder.h"

namespace review {

// One line a form: its name, kind of membership, handle, real name, finished, unfinished or
// empty and its time, in columns. Files that are not forms are left out.
std::string ListText(const std::vector<FormFile>& files);

// The form's lines as the program's screen would show them, each ending in "\n".
std::string ShownText(std::string_view bytes);

// The columns of the table: the file, kind, state and time, then every question of every kind
// in the order asked (the general ones, the sections in the form's order, the closing one).
std::vector<std::string> TableHeaders();
// A cell that starts with = + - @ or ' has a ' put in front, so that a spreadsheet never takes an
// answer for a formula; a script takes that one ' away to have the answer as written.
std::string CsvText(const std::vector<FormFile>& files);
// An array of one object a form, its keys the columns; a question the form does not answer is
// null.
std::string JsonText(const std::vector<FormFile>& files);

// The lines of what could not be read of the file, "program: file: line n: why" each, the name
// made visible.
std::string ProblemText(std::string_view program, const FormFile& file);

// The time as the list and the table give it: local time, to the second.
std::string FileTime(const timespec& time);

}  // namespace review
