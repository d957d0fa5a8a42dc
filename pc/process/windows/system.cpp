#include "pc/process/system.h"

#include <fcntl.h>
#include <io.h>
#include <unistd.h>
#include <windows.h>

#include <string>

namespace pc::process::system {
namespace {

std::wstring CurrentFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (n >= folder.size()) {
        folder.resize(n);
        n = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    }
    folder.resize(n < folder.size() ? n : 0);
    return folder;
}

bool SameFolder(const std::wstring& a, UINT (*WINAPI of)(LPWSTR, UINT)) {
    wchar_t b[MAX_PATH];
    const UINT n = of(b, MAX_PATH);
    return n > 0 && n < MAX_PATH &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, static_cast<int>(n),
                                TRUE) == CSTR_EQUAL;
}

bool OfTheWindowsSubsystem() {
    const auto* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

}  // namespace

void StandardStreamsAsBytes() {
    for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
}

void WriteToStartingConsole() {
    // Windows gives a program of the windows subsystem no standard handles unless its starter
    // passed some (a redirection to a file or pipe): only the missing ones are filled in. A
    // console program keeps what it has, so that a closed output still fails its write.
    if (!OfTheWindowsSubsystem()) return;
    if (DescriptorOpen(STDOUT_FILENO) && DescriptorOpen(STDERR_FILENO)) return;
    // Wine attaches a window program to its starter's console already; Windows does not.
    AttachConsole(ATTACH_PARENT_PROCESS);
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        if (DescriptorOpen(fd)) continue;
        // There is none when the program was started from the desktop.
        const HANDLE console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console == INVALID_HANDLE_VALUE) return;
        const int opened =
            _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_WRONLY | _O_BINARY);
        if (opened < 0) {
            CloseHandle(console);
            return;
        }
        _dup2(opened, fd);
        _close(opened);
        SetStdHandle(fd == STDOUT_FILENO ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE,
                     reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
    }
}

const char* const kNullDevice = "NUL";

bool DescriptorOpen(int fd) {
    // A program of the windows subsystem has descriptors 0 to 2 without a handle behind them.
    const intptr_t handle = _get_osfhandle(fd);
    return handle != -1 && handle != -2;
}

int DuplicateAside(int fd) {
    return _dup(fd);
}

int OpenHiddenFile() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return -1;
    // Removed by the system when the run's last handle to it closes, also when the run is
    // killed; nobody else may open it in the meantime.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = std::wstring(folder) + L"ravivozu-stderr-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount() + attempt) + L".tmp";
        const HANDLE file =
            CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return -1;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
        if (fd < 0) CloseHandle(file);
        return fd;
    }
    return -1;
}

std::string ReadStart(int fd, std::size_t most) {
    std::string text(most, '\0');
    const int n = _lseeki64(fd, 0, SEEK_SET) == 0
                      ? _read(fd, text.data(), static_cast<unsigned>(text.size()))
                      : -1;
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

void LeaveSystemFolder() {
    const std::wstring folder = CurrentFolder();
    if (!folder.empty() &&
        (SameFolder(folder, GetWindowsDirectoryW) || SameFolder(folder, GetSystemDirectoryW)))
        EnterHomeFolder();
}

void EnterHomeFolder() {
    wchar_t home[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"USERPROFILE", home, MAX_PATH);
    if (n > 0 && n < MAX_PATH) SetCurrentDirectoryW(home);
}

void FailWritesOverTheSizeLimit() {
    // Windows has no signal for it: such a write fails as it is.
}

}  // namespace pc::process::system
