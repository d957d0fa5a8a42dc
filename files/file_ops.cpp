/*
 * Ties a run's file to its FileId rather than its name: removing, renaming and searching all go
 * through WhatHolds, which looks the name up afresh with IdOfEntry.
 */
#include "files/file_ops.h"

#include <filesystem>
#include <system_error>

#include "pc/cp437.h"

namespace files {

std::string FileSystemName(const ui::BoundedString& name) {
    std::string_view used = name.view().substr(0, kMaxNameLength);
    // Without a zero byte, find gives npos and substr keeps everything.
    used = used.substr(0, used.find('\0'));
    return pc::Cp437ToUtf8(used);
}

Holder WhatHolds(const ui::BoundedString& name, FileId file) {
    const std::optional<FileId> named = IdOfEntry(name);
    if (!named) return Holder::kNothing;
    // An all-zero id means unknown, so two unknown files must not count as the same one.
    return *named == file && file != FileId{} ? Holder::kTheFile : Holder::kAnotherEntry;
}

void RemoveOwnFile(const ui::BoundedString& name, FileId file) {
    if (WhatHolds(name, file) == Holder::kTheFile) RemoveFile(name);
}

bool RenameOwnFile(const ui::BoundedString& old_name, const ui::BoundedString& new_name,
                   FileId file) {
    if (WhatHolds(old_name, file) != Holder::kTheFile) return false;
    RenameFile(old_name, new_name);
    // RenameFile reports nothing, so only a fresh lookup tells whether it worked.
    return WhatHolds(new_name, file) == Holder::kTheFile;
}

std::optional<ui::BoundedString> NameHolding(FileId file) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::u8string utf8 = entry->path().filename().u8string();
        const std::string on_disk(utf8.begin(), utf8.end());
        const ui::BoundedString name(pc::Utf8ToCp437(on_disk));
        // An 80-letter name, for instance, comes back cut to 79 and would look up a different
        // entry.
        if (FileSystemName(name) != on_disk) continue;  // a name this run cannot give
        if (WhatHolds(name, file) == Holder::kTheFile) return name;
    }
    return std::nullopt;
}

}  // namespace files
