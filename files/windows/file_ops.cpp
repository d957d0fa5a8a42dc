// The file operations with Windows' own means. Names go through the wide calls, so that every
// letter of a name reaches the file system as it is. A file of a run is open with a sharing
// mode that lets others read and rename it but not write it: that is the run's hold, which
// another run's open for writing fails against, and which lets the run rename its own file while
// it keeps it open.
#include "files/file_ops.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "pc/shared_folder.h"

namespace files {
namespace {

std::wstring WidePath(const ui::BoundedString& name) {
    const std::string path = FileSystemName(name);
    if (path.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    return wide;
}

// The reason a call failed, as errno tells it on the other side.
int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
        case ERROR_SHARING_VIOLATION:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        default:
            return EIO;
    }
}

constexpr DWORD kHeld = FILE_SHARE_READ | FILE_SHARE_DELETE;
constexpr DWORD kAnyone = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A plain file of one name: no folder, no link or other reparse point, no second hard link.
bool PlainFileOfOneName(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
               0 &&
           info.nNumberOfLinks == 1;
}

FileId IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The attributes of the entry itself, a link not followed; INVALID_FILE_ATTRIBUTES when none.
DWORD AttributesOf(const std::wstring& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}

}  // namespace

void RemoveFile(const ui::BoundedString& name) {
    const std::wstring path = WidePath(name);
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return;
    DeleteFileW(path.c_str());
}

void RenameFile(const ui::BoundedString& old_name, const ui::BoundedString& new_name) {
    const std::wstring from = WidePath(old_name), to = WidePath(new_name);
    if (from.empty() || to.empty()) return;
    // Without MOVEFILE_REPLACE_EXISTING the file system refuses an existing name in the same
    // step as the rename.
    MoveFileExW(from.c_str(), to.c_str(), 0);
}

bool FileExists(const ui::BoundedString& name) {
    const std::wstring path = WidePath(name);
    if (path.find_first_of(L"*?") != std::wstring::npos) return false;
    return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

int CreateNewFile(const ui::BoundedString& name) {
    const std::wstring path = WidePath(name);
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, kHeld, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
        return -1;
    }
    // A file made new has one name; a link made to it in the meantime means someone else has
    // it.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) || !PlainFileOfOneName(info)) {
        CloseHandle(file);
        errno = EEXIST;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        errno = EMFILE;
        return -1;
    }
    if (!pc::TakeHold(fd)) {
        _close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}

bool ReplaceOlderFile(const ui::BoundedString& old_name, const ui::BoundedString& new_name,
                      FileId file) {
    const std::wstring from = WidePath(old_name), to = WidePath(new_name);
    if (from.empty() || to.empty() || WhatHolds(old_name, file) != Holder::kTheFile) return false;
    // Opened for writing, which fails where another run holds the file or it is read-only; a
    // folder is not opened at all without backup semantics.
    const HANDLE older = CreateFileW(to.c_str(), GENERIC_READ | GENERIC_WRITE, kHeld, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (older == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool plain =
        GetFileInformationByHandle(older, &info) &&
        (info.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) == 0;
    // Windows replaces no file that is open, not even by the one replacing it: the hold ends
    // just before the rename. Only a run alone in its folder replaces a file, so no other run
    // is there to come between.
    CloseHandle(older);
    return plain && MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

FileId IdOfOpenFile(int fd) {
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION info;
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info)) return {};
    return IdOf(info);
}

std::optional<FileId> IdOfEntry(const ui::BoundedString& name) {
    const std::wstring path = WidePath(name);
    if (path.empty()) return std::nullopt;
    // Opened for no access at all, which no run's hold refuses; folders need backup semantics.
    const HANDLE entry =
        CreateFileW(path.c_str(), 0, kAnyone, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE) {
        // A name that is there but cannot be opened is someone else's entry all the same.
        if (AttributesOf(path) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
        return FileId{};
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(entry, &info);
    CloseHandle(entry);
    return known ? IdOf(info) : FileId{};
}

bool SyncFile(int fd) {
    if (_commit(fd) == 0) return true;
    errno = EIO;
    return false;
}

int KeepOpen(int fd) {
    return _dup(fd);
}

}  // namespace files
