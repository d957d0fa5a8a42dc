/*
 * Reads forms from disk on Windows, either one named file or the forms of a folder, into FormFile
 * records. Both routes end in the same reader, which opens the file, checks its type and size, and
 * passes its bytes on in pieces. Paths are UTF-8 for callers and UTF-16 for the system. A file
 * that cannot be read still yields a record, with the reason in its failure text, while a folder
 * that cannot be listed yields no records and sets the caller's failure text.
 */
#include "review/form_folder.h"

#include <windows.h>

#include <memory>
#include <string>

namespace review {
namespace {

// The length is passed explicitly, so no terminator is counted: "abc" gives n = 3. Empty input
// gives n = 0 and an empty string.
std::wstring Wide(const std::string& utf8) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// The length -1 makes the count include the terminator, so "abc" gives n = 4 and the resize cuts
// it to 3. A failed conversion gives n = 0; the one-byte string keeps that resize from going below
// zero, and the result is empty.
std::string Utf8(const wchar_t* wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n > 0 ? static_cast<std::size_t>(n) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

// The same words as on the other systems, whatever the language of this one.
std::string Reason(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return "No such file or directory";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "In use by another program";
        case ERROR_DIRECTORY:
            return "Not a directory";
        default:
            return "Windows error " + std::to_string(error);
    }
}

// A FILETIME counts 100 ns from 1601; the time of a form counts from 1970.
timespec UnixTime(const FILETIME& time) {
    constexpr std::uint64_t kFrom1601To1970 = 116444736000000000ULL;
    const std::uint64_t ticks =
        ((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime) -
        kFrom1601To1970;
    timespec unix{};
    // 15000000 ticks after 1970 give 1 second, and the 5000000 left over, times 100, give
    // 500000000 ns.
    unix.tv_sec = static_cast<time_t>(ticks / 10000000);
    unix.tv_nsec = static_cast<long>(ticks % 10000000 * 100);
    return unix;
}

using Handle = std::unique_ptr<void, decltype(&CloseHandle)>;

// Reads the file at `path`; false for an entry that is not a regular file (nothing is read).
// `flags` FILE_FLAG_OPEN_REPARSE_POINT: a link is not followed.
bool ReadPlainFile(const std::string& path, DWORD flags, FormFile& file) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A failed query returns a value with all bits set, which would pass for a folder, so it is
    // ruled out first and the open below reports the error. A real folder is caught here because
    // opening it this way fails as access denied.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        file.failure = "not a regular file";
        return false;
    }
    // Without the sharing flags, a form another program holds open for writing would fail with a
    // sharing violation.
    const Handle handle(CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags | FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                        CloseHandle);
    if (handle.get() == INVALID_HANDLE_VALUE) {
        file.failure = Reason(GetLastError());
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
        file.failure = "not a regular file";
        return false;
    }
    if (!GetFileInformationByHandle(handle.get(), &info)) {
        file.failure = Reason(GetLastError());
        return true;
    }
    const std::uint64_t size =
        (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > kMostFormBytes) {
        file.failure = "too large for a form";
        return true;
    }
    file.time = UnixTime(info.ftLastWriteTime);
    char buffer[4096];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(handle.get(), buffer, sizeof buffer, &n, nullptr)) {
            file.failure = Reason(GetLastError());
            break;
        }
        // Zero bytes mean the end of the file; TakeReadPiece can end the loop sooner.
        if (n == 0 || !TakeReadPiece(file, buffer, n)) break;
    }
    EndReading(file);
    return true;
}

}  // namespace

FormFile ReadFormFile(const std::string& path) {
    FormFile file;
    file.path = path;
    // With no separator, npos + 1 wraps to 0 and the whole path is the name.
    file.name = path.substr(path.find_last_of("/\\") + 1);
    ReadPlainFile(path, 0, file);
    return file;
}

std::vector<FormFile> ReadFormFolder(const std::string& folder, std::string& failure) {
    std::vector<FormFile> files;
    const std::wstring pattern = Wide(folder) + L"\\*";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        failure = Reason(GetLastError());
        return files;
    }
    failure.clear();
    do {
        const std::string name = Utf8(found.cFileName);
        // In a do loop, continue still runs the condition, so the search moves on to the next
        // entry.
        if (!IsFormName(name)) continue;
        // A symbolic link or another reparse point is left out, as is a folder.
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))
            continue;
        FormFile file;
        file.name = name;
        const bool separated = folder.ends_with('/') || folder.ends_with('\\');
        file.path = folder == "." ? name : folder + (separated ? "" : "\\") + name;
        // True also covers a file that failed to open or read, so it stays in the list with its
        // reason.
        if (ReadPlainFile(file.path, FILE_FLAG_OPEN_REPARSE_POINT, file))
            files.push_back(std::move(file));
    } while (FindNextFileW(search, &found));
    // A search handle must be closed by FindClose, not CloseHandle, so Handle does not own it.
    FindClose(search);
    SortNewestFirst(files);
    return files;
}

}  // namespace review
