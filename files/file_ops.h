#pragma once
// Delete, rename and existence test for names in code page 437. None reports a failure: the
// file system keeps its previous state, and the existence test answers false. Beside them, the
// two steps of the form file that other runs in the folder must not come between: creating a
// file new, and giving a file a name in place of an older file's.
//
// A name is used up to its first 79 characters (and up to a zero byte), and is handed to the
// file system as the UTF-8 of its glyphs, so an accented letter gives a readable file name.
// Names match exactly, letter case included (where the file system tells letter cases apart).
// The operations that touch the file system are in posix/ and windows/, chosen by the build.
#include <cstdint>
#include <optional>
#include <string>

#include "ui/bounded_string.h"

namespace files {

// The most characters of a name that the operations use.
constexpr std::size_t kMaxNameLength = 79;

// The name as the file system is handed it: the used part, as UTF-8.
std::string FileSystemName(const ui::BoundedString& name);

// Removes a file. A directory, or a file that has lost its write permission (the read-only
// file), is left alone.
void RemoveFile(const ui::BoundedString& name);
// Never replaces an existing entry, not even one that appears while the rename is under way.
void RenameFile(const ui::BoundedString& old_name, const ui::BoundedString& new_name);
// True for an entry of any kind with exactly that name: hidden, read-only, directory or
// symbolic link. '*' and '?' are no patterns: a name holding either is never found.
bool FileExists(const ui::BoundedString& name);

// Creates a file of that name for writing: a new, empty, plain file of one name, which this run
// holds (pc/shared_folder.h). Never an entry that exists, of any kind, and never through a link.
// Only its owner may open it (and the folder's group, in a folder that is set-group-ID, as a
// board shares one with its group), so that no other user can take its hold and spend its name.
// Returns its descriptor, or -1 with errno: EEXIST when the name is taken (by an entry, or by
// someone who got to the new file first: the name is then given up, and removed while it still
// holds the run's own new file, so that no empty file is left), another error when the folder
// refuses.
int CreateNewFile(const ui::BoundedString& name);

// Which file an entry is, whatever name it has by now: the same for two names of one file.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileId&) const = default;
};
// The file open as `fd`; all zero when the system cannot tell.
FileId IdOfOpenFile(int fd);
// The entry of that name itself, a link not followed; none where the name is free.
std::optional<FileId> IdOfEntry(const ui::BoundedString& name);
// Puts what was written to `fd` on the disk: false, with errno, where the file system reports a
// write it lost.
bool SyncFile(int fd);
// A second descriptor of the open file `fd`, which keeps the run's hold of the file when `fd` is
// closed; -1 with errno when none is left.
int KeepOpen(int fd);

// The run's own file, told by itself and not by a name: a sysop's script or another process
// may change the names of the folder between two steps of a run.
//
// What a name holds now: nothing, the file, or another entry (a link is the link itself).
enum class Holder { kNothing, kTheFile, kAnotherEntry };
Holder WhatHolds(const ui::BoundedString& name, FileId file);
// Removes the name while it holds the file; another entry that has come under it is left.
void RemoveOwnFile(const ui::BoundedString& name, FileId file);
// RenameFile for the file itself: only while old_name holds it. True when new_name holds the
// file afterwards. (What another process of the same user renames in the same instant is beyond
// any check; the answer tells the run where its file is not.)
bool RenameOwnFile(const ui::BoundedString& old_name, const ui::BoundedString& new_name,
                   FileId file);
// Renames the file from old_name to new_name in place of an older plain file of that name, which
// this run takes the hold of first, so that it is never another run's file. False, with nothing
// changed, where new_name is anything else (missing, a folder, a link, a read-only file) or is
// held, or where old_name no longer holds the file.
bool ReplaceOlderFile(const ui::BoundedString& old_name, const ui::BoundedString& new_name,
                      FileId file);
// The name in the current folder that holds the file, found by the file itself: none where no
// entry of the folder has it (moved out of it, or removed), or none the run can name.
std::optional<ui::BoundedString> NameHolding(FileId file);

}  // namespace files
