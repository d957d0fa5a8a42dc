#pragma once
// Delete, rename and existence test for names in code page 437. None reports a failure: the
// file system keeps its previous state, and the existence test answers false.
//
// A name is used up to its first 79 characters (and up to a zero byte), and is handed to the
// file system as the UTF-8 of its glyphs, so an accented letter gives a readable file name.
// Names match exactly, letter case included.
#include <string>

#include "ui/bounded_string.h"

namespace ui {

// The most characters of a name that the operations use.
constexpr std::size_t kMaxNameLength = 79;

// The name as the file system is handed it: the used part, as UTF-8.
std::string FileSystemName(const BoundedString& name);

// Removes a file. A directory, or a file that has lost its write permission (the read-only
// file), is left alone.
void DeleteFile(const BoundedString& name);
// Never replaces an existing entry, not even one that appears while the rename is under way.
void RenameFile(const BoundedString& old_name, const BoundedString& new_name);
// True for an entry of any kind with exactly that name: hidden, read-only, directory or
// symbolic link. '*' and '?' are no patterns: a name holding either is never found.
bool FileExists(const BoundedString& name);
// True while another run holds the file as its form (it keeps a lock on it until it ends).
bool FileHeld(const BoundedString& name);

}  // namespace ui
