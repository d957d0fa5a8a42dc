#include "pc/process/system.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string_view>

namespace pc::process::system {

void StandardStreamsAsBytes() {
    // They always are.
}

void WriteToStartingConsole() {
    // Descriptors are inherited whatever the program.
}

const char* const kNullDevice = "/dev/null";

bool DescriptorOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1;
}

int DuplicateAside(int fd) {
    return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

int OpenHiddenFile() {
    char name[] = "/tmp/ravivozu-stderr-XXXXXX";
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd >= 0) unlink(name);
    return fd;
}

std::string ReadStart(int fd, std::size_t most) {
    std::string text(most, '\0');
    const ssize_t n = pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

void LeaveSystemFolder() {
    char cwd[2];
    if (getcwd(cwd, sizeof cwd) && std::string_view(cwd) == "/") EnterHomeFolder();
}

void EnterHomeFolder() {
    // HOME as the shell's `cd` takes it; the user's entry where it is not set.
    const char* home = getenv("HOME");
    if (!home || home[0] != '/')
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) home = user->pw_dir;
    if (home && *home && chdir(home) != 0) return;
}

void FailWritesOverTheSizeLimit() {
    signal(SIGXFSZ, SIG_IGN);
}

}  // namespace pc::process::system
