#include "review/text_output.h"

#include <io.h>
#include <windows.h>

#include <string>

#include "pc/process/standard_descriptors.h"

namespace review {

void StartTextOutput() {
    // A console is written in its own characters; files and pipes get the bytes as they are
    // (pc::process::system::StandardStreamsAsBytes).
}

bool WriteText(int fd, std::string_view utf8) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return pc::process::WriteAll(fd, utf8);
    // A console is handed the characters themselves, whatever its code page.
    while (!utf8.empty()) {
        const std::string_view part = utf8.substr(0, 8192);
        std::size_t cut = part.size();
        while (cut < utf8.size() && cut > 0 &&
               (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        const int length = static_cast<int>(cut);
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), n);
        for (std::size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                               &written, nullptr) ||
                written == 0)
                return false;
            done += written;
        }
        utf8.remove_prefix(cut);
    }
    return true;
}

}  // namespace review
