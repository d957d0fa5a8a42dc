// Starts a program in this console, as a candidate starts it from a shell's prompt, and says
// whether the console is as it was once the program has ended: its input and output modes, its
// code pages, the window's title and the cursor. Writes what differs to the report file, then
// "exit N" with the program's exit code (the console itself is the program's meanwhile).
// Meanwhile it resizes the console as a candidate resizes its window, whenever a file named
// "resize" with the columns and rows appears in the current folder; it deletes the file once the
// console has the size and the program its size event.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Console {
    DWORD in_mode = 0, out_mode = 0;
    UINT code_page = 0, output_code_page = 0;
    wchar_t title[512] = {};
    CONSOLE_CURSOR_INFO cursor{};
};

// The window and the buffer both of the size, and the size event a console sends its program.
void Resize(int columns, int rows) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const COORD size{static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
    const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    // Shrinking, the window first (it may not be larger than the buffer); growing, the buffer.
    SetConsoleWindowInfo(out, TRUE, &window);
    SetConsoleScreenBufferSize(out, size);
    SetConsoleWindowInfo(out, TRUE, &window);
    INPUT_RECORD event{};
    event.EventType = WINDOW_BUFFER_SIZE_EVENT;
    event.Event.WindowBufferSizeEvent.dwSize = size;
    DWORD written;
    WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &event, 1, &written);
}

void ResizeWhenAsked() {
    FILE* asked = _wfopen(L"resize", L"rb");
    if (!asked) return;
    int columns = 0, rows = 0;
    const bool read = std::fscanf(asked, "%d %d", &columns, &rows) == 2;
    std::fclose(asked);
    if (!read) return;  // still being written
    Resize(columns, rows);
    _wremove(L"resize");
}

Console Look() {
    Console c;
    GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &c.in_mode);
    GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &c.out_mode);
    c.code_page = GetConsoleCP();
    c.output_code_page = GetConsoleOutputCP();
    GetConsoleTitleW(c.title, 512);
    GetConsoleCursorInfo(GetStdHandle(STD_OUTPUT_HANDLE), &c.cursor);
    return c;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: console_check REPORT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    FILE* report = _wfopen(argv[1], L"wb");
    if (!report) return 2;
    // The console's Ctrl+C and Ctrl+Break reach every program in it: they are the program's to
    // answer, as a shell waiting for it leaves them.
    SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
    // A title and code pages of the shell's own, unlike any the program sets.
    SetConsoleTitleW(L"console_check");
    SetConsoleCP(850);
    SetConsoleOutputCP(850);
    std::wstring line;
    for (int i = 2; i < argc; ++i) line += (i > 2 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    const Console before = Look();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                        &process)) {
        std::fprintf(report, "cannot start the program (%lu)\n", GetLastError());
        return 2;
    }
    while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) ResizeWhenAsked();
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    const Console after = Look();
    int differ = 0;
    const auto check = [&differ, report](bool same, const char* what, unsigned long was,
                                         unsigned long is) {
        if (same) return;
        std::fprintf(report, "%s: %#lx, was %#lx\n", what, is, was);
        ++differ;
    };
    check(before.in_mode == after.in_mode, "input mode", before.in_mode, after.in_mode);
    check(before.out_mode == after.out_mode, "output mode", before.out_mode, after.out_mode);
    check(before.code_page == after.code_page, "code page", before.code_page, after.code_page);
    check(before.output_code_page == after.output_code_page, "output code page",
          before.output_code_page, after.output_code_page);
    check(std::wcscmp(before.title, after.title) == 0, "title", 0, 0);
    check(before.cursor.bVisible == after.cursor.bVisible, "cursor shown", before.cursor.bVisible,
          after.cursor.bVisible);
    check(before.cursor.dwSize == after.cursor.dwSize, "cursor size", before.cursor.dwSize,
          after.cursor.dwSize);
    std::fprintf(report, "exit %lu\n", code);
    std::fclose(report);
    return differ == 0 ? 0 : 1;
}
