#pragma once
// Finding the forms in a folder and reading them: every regular file whose name ends in .FRM,
// in any case, whatever name a run gave it (a working name, a final one, a next free one).
#include <time.h>

#include <string>
#include <vector>

#include "app/form_reader.h"

namespace review {

struct FormFile {
    std::string path;     // as the reviewer names it: the folder's path and the name
    std::string name;     // the name alone, as the list and the table give it
    timespec time{};      // of its last change
    std::string failure;  // why it could not be read at all; empty when it was read
    app::ReadForm form;
    std::string bytes;
};

// No form comes near this size; a larger file is not read.
inline constexpr std::size_t kMostFormBytes = 64 * 1024;

// A file named on the command line. A symbolic link is followed; only a regular file is read,
// so a pipe or a device never holds the reading up.
FormFile ReadFormFile(const std::string& path);

// The forms of a folder, newest first (by name where two have the same time). Symbolic links
// and entries that are not regular files are left out. `failure` says why the folder could not
// be read, and stays empty when it was.
std::vector<FormFile> ReadFormFolder(const std::string& folder, std::string& failure);

// What both systems' sides of the two above share (posix/ and windows/, chosen by the build).
// A form's name ends in .FRM, in any case.
bool IsFormName(std::string_view name);
// Newest first, by path where two have the same time.
void SortNewestFirst(std::vector<FormFile>& files);
// A piece of the file read: false, with the failure said, once the file holds more than a form
// can (it may grow while it is read).
bool TakeReadPiece(FormFile& file, const char* data, std::size_t size);
// The file read to its end: its form, unless the reading failed.
void EndReading(FormFile& file);

}  // namespace review
