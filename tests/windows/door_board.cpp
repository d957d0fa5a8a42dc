// A board's part in starting a Win32 door on a caller's socket, for the tests under wine: it
// connects to the test's caller (with --listen it waits for a client to connect on the port, as
// a board does), makes the socket non-blocking if asked, writes a DOOR32.SYS with the door's
// handle of the socket (in the current folder, or in node N's), starts the door and waits for
// it. With --inherit the handle is the board's own, made inheritable, as Windows boards do;
// otherwise the board hands the socket to the door, started suspended until its drop file is
// written, by WSADuplicateSocket, whose duplicate under wine is a handle of the door's (the one
// its WSASocket would give back). Then it takes the line back, as a board does, and sends a line
// of its own on the same socket: a door that closed the socket or cleaned WinSock up under the
// board's feet fails that (exit 99). The door's exit code is the board's.
//   door_board [--nonblocking] [--inherit] [--listen] [--node N] PORT DOOR.EXE [ARGUMENT...]
#include <winsock2.h>
// After winsock2.h, which must come before windows.h.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "door_board: %s (%d, %lu)\n", what, WSAGetLastError(), GetLastError());
    return 98;
}

// One argument on a command line, as the C runtime splits it again.
void AppendQuoted(std::string& command, const char* argument) {
    command += '"';
    for (; *argument; ++argument) {
        if (*argument == '"') command += '\\';
        command += *argument;
    }
    command += '"';
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    bool nonblocking = false, inherit = false, listening = false;
    std::string drop_path = "door32.sys";
    int next = 1;
    for (; next < argc && (argv[next][0] == '-' || port == 0); ++next) {
        if (std::strcmp(argv[next], "--nonblocking") == 0)
            nonblocking = true;
        else if (std::strcmp(argv[next], "--inherit") == 0)
            inherit = true;
        else if (std::strcmp(argv[next], "--listen") == 0)
            listening = true;
        else if (std::strcmp(argv[next], "--node") == 0 && next + 1 < argc) {
            // The node's own folder for its drop file, as a board has one a node.
            const std::string node = std::string("node") + argv[++next];
            CreateDirectoryA(node.c_str(), nullptr);
            drop_path = node + "\\door32.sys";
        } else
            port = std::atoi(argv[next]);
    }
    if (port == 0 || next >= argc)
        return Fail("usage: door_board [--nonblocking] [--inherit] [--node N] PORT DOOR.EXE ...");
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return Fail("no WinSock");
    sockaddr_in caller{};
    caller.sin_family = AF_INET;
    caller.sin_port = htons(static_cast<u_short>(port));
    caller.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Not overlapped, as a board's accept() gives it.
    SOCKET s = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0);
    if (s == INVALID_SOCKET) return Fail("no socket");
    if (listening) {
        // A caller's client connects to the board, as to a real one.
        if (bind(s, reinterpret_cast<sockaddr*>(&caller), sizeof caller) != 0 || listen(s, 1) != 0)
            return Fail("cannot listen");
        const SOCKET listener = s;
        s = accept(listener, nullptr, nullptr);
        closesocket(listener);
        if (s == INVALID_SOCKET) return Fail("no caller came");
    } else if (connect(s, reinterpret_cast<sockaddr*>(&caller), sizeof caller) != 0) {
        return Fail("cannot reach the caller");
    }
    u_long on = nonblocking ? 1 : 0;
    if (ioctlsocket(s, FIONBIO, &on) != 0) return Fail("cannot set the socket's mode");
    if (!SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT,
                              HANDLE_FLAG_INHERIT))
        return Fail("cannot make the socket inheritable");

    std::string command;
    AppendQuoted(command, argv[next]);
    command += ' ';
    command += drop_path;
    for (int i = next + 1; i < argc; ++i) {
        command += ' ';
        AppendQuoted(command, argv[i]);
    }
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION door{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                        inherit ? 0 : CREATE_SUSPENDED, nullptr, nullptr, &start, &door))
        return Fail("cannot start the door");
    unsigned long long handle = s;
    if (!inherit) {
        WSAPROTOCOL_INFOW info{};
        if (WSADuplicateSocketW(s, door.dwProcessId, &info) != 0)
            return Fail("cannot duplicate the socket");
        // Wine's mark of a duplicate made in the other process, and its handle there.
        if (info.dwServiceFlags4 != 0xff00ff00) return Fail("no duplicate of wine's kind");
        handle = info.dwServiceFlags3;
    }
    FILE* drop = std::fopen(drop_path.c_str(), "wb");
    if (!drop) return Fail("cannot write door32.sys");
    std::fprintf(drop,
                 "2\r\n%llu\r\n38400\r\nTestBBS 1.0\r\n7\r\nJohn O'Brien\r\nsilent\r\n100\r\n"
                 "60\r\n1\r\n1\r\n",
                 handle);
    std::fclose(drop);
    if (!inherit) ResumeThread(door.hThread);
    WaitForSingleObject(door.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(door.hProcess, &code);
    CloseHandle(door.hThread);
    CloseHandle(door.hProcess);

    // The board has its caller back, unless the caller hung up (the door's 255).
    if (code == 255) {
        closesocket(s);
        WSACleanup();
        return static_cast<int>(code);
    }
    on = 0;
    ioctlsocket(s, FIONBIO, &on);
    const char back[] = "\r\n[back on the board]\r\n";
    if (send(s, back, sizeof back - 1, 0) != static_cast<int>(sizeof back - 1)) {
        std::fprintf(stderr, "door_board: the socket is gone after the door (%d)\n",
                     WSAGetLastError());
        return 99;
    }
    shutdown(s, SD_SEND);
    closesocket(s);
    WSACleanup();
    return static_cast<int>(code);
}
