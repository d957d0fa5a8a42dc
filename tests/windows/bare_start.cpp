// Starts a program as a Windows console's shell starts a program of the windows subsystem: in
// the same console, but with no standard handles, so that what it writes reaches the console
// only through the console it attaches to. Waits for it and gives its exit code.
//   bare_start PROGRAM.EXE [ARGUMENT...]
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_start PROGRAM.EXE [ARGUMENT...]\n");
        return 2;
    }
    std::string command;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command += ' ';
        command += '"';
        command += argv[i];
        command += '"';
    }
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = start.hStdOutput = start.hStdError = nullptr;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &process)) {
        std::fprintf(stderr, "bare_start: cannot start %s (%lu)\n", argv[1], GetLastError());
        return 98;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
