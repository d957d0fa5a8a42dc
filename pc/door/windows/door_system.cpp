// On Windows a DOOR32.SYS names the caller's WinSock socket by its handle, which the board
// made inheritable; a stdio door's lines are pipes (or a console) behind descriptors 0 and 1.
#include "pc/door/door_system.h"

#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "pc/door/drop_file.h"
#include "pc/line/line_channel.h"

namespace pc::door {
namespace {

SOCKET AsSocket(int handle) {
    return static_cast<SOCKET>(static_cast<unsigned>(handle));
}

// The board's socket as WinSock's own in this process: a duplicate made by WinSock, which shares
// the connection and its mode with the handle the board gave (the board's own handle and that
// one stay open as they are). Wine knows an inherited handle as a socket only so; Windows takes
// the handle as it is where the duplicate cannot be made. Made once for the handle.
SOCKET Adopted(int handle) {
    static int adopted_handle = -1;
    static SOCKET adopted = INVALID_SOCKET;
    if (handle == adopted_handle) return adopted;
    line::PrepareSockets();
    adopted_handle = handle;
    adopted = AsSocket(handle);
    WSAPROTOCOL_INFOW info{};
    if (WSADuplicateSocketW(AsSocket(handle), GetCurrentProcessId(), &info) == 0) {
        const SOCKET own =
            WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
        if (own != INVALID_SOCKET) adopted = own;
    }
    return adopted;
}

std::wstring Wide(const std::string& text) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The system's own words for an error, on one line.
std::string Said(DWORD error) {
    char text[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.')) --n;
    return n > 0 ? std::string(text, n) : "error " + std::to_string(error);
}

}  // namespace

std::string CallerSocketProblem(int fd) {
    const std::string handle = " in line 2 (" + std::to_string(fd) + ")";
    const SOCKET s = Adopted(fd);
    // A listening socket, a datagram socket or one never connected is a handle of the board's
    // own, not a caller: reading it would fail or wait for good.
    int type = 0;
    BOOL listening = FALSE;
    int size = sizeof type;
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) != 0)
        return "names no open socket" + handle;
    if (type != SOCK_STREAM) return "names a socket that is no stream" + handle;
    size = sizeof listening;
    if (getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, reinterpret_cast<char*>(&listening), &size) != 0 ||
        listening)
        return "names a listening socket, not a caller's" + handle;
    sockaddr_storage peer{};
    size = sizeof peer;
    if (getpeername(s, reinterpret_cast<sockaddr*>(&peer), &size) != 0)
        return "names a socket with no caller on it" + handle;
    return {};
}

namespace system {

const char* const kPathSeparators = "/\\:";

std::string ReadStart(const std::string& path, std::size_t most, std::string& problem) {
    const std::wstring name = Wide(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        problem = "is a folder";
        return {};
    }
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        problem = "cannot be read (" + Said(GetLastError()) + ")";
        return {};
    }
    std::string text;
    if (GetFileType(file) != FILE_TYPE_DISK) {
        problem = "is not a regular file";
    } else {
        text.resize(most);
        std::size_t done = 0;
        DWORD n = 0;
        BOOL ok = TRUE;
        while (done < most &&
               (ok = ReadFile(file, text.data() + done, static_cast<DWORD>(most - done), &n,
                              nullptr)) &&
               n > 0)
            done += n;
        if (!ok) problem = "cannot be read (" + Said(GetLastError()) + ")";
        text.resize(done);
    }
    CloseHandle(file);
    return text;
}

int KeepCallerSocket(int handle) {
    // Handles are 32-bit values on 64-bit Windows too.
    return static_cast<int>(Adopted(handle));
}

void SilenceStandardError() {
    const HANDLE error = reinterpret_cast<HANDLE>(_get_osfhandle(2));
    if (error != INVALID_HANDLE_VALUE && GetFileType(error) == FILE_TYPE_DISK) return;
    const int null = _open("NUL", _O_WRONLY | _O_BINARY);
    if (null < 0) return;
    _dup2(null, 2);
    _close(null);
}

ScreenLine ScreenLineOf(int fd, bool telnet) {
    // A socket's handle is no descriptor: only the drop file tells it.
    if (telnet) return ScreenLine::kSocket;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return GetFileType(handle) == FILE_TYPE_PIPE ? ScreenLine::kPipe : ScreenLine::kTerminal;
}

std::size_t Unsent(int, ScreenLine) {
    // Neither a socket nor the writing end of a pipe says it; the line's writer holds back the
    // next frame until the last one is written, and the caller's answers pace the rest.
    return 0;
}

}  // namespace system
}  // namespace pc::door
