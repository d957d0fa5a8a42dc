#include "pc/process/standard_error.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "pc/process/standard_descriptors.h"
#include "pc/process/system.h"

namespace pc::process {
namespace {

// Most of what was said shown after a run that went wrong.
constexpr std::size_t kMaxShown = 8192;

// Text as it may be shown on a terminal: line ends, tabs and printable UTF-8 pass; every other
// control byte becomes '?', so nothing said can move the cursor or change the terminal.
std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        const bool control = (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
        out += control ? '?' : static_cast<char>(c);
    }
    return out;
}

}  // namespace

StandardErrorCapture::StandardErrorCapture() {
    if (!isatty(STDERR_FILENO)) return;
    const int fd = system::OpenHiddenFile();
    if (fd < 0) return;
    real_fd_ = system::DuplicateAside(STDERR_FILENO);
    if (real_fd_ < 0) {
        close(fd);
        return;
    }
    std::fflush(stderr);
    dup2(fd, STDERR_FILENO);
    file_fd_ = fd;
}

void StandardErrorCapture::Release(bool show) {
    if (real_fd_ < 0) return;
    std::fflush(stderr);
    dup2(real_fd_, STDERR_FILENO);
    close(real_fd_);
    real_fd_ = -1;
    if (show) {
        const std::string text = system::ReadStart(file_fd_, kMaxShown);
        if (!text.empty()) WriteAll(STDERR_FILENO, Printable(text));
    }
    close(file_fd_);
    file_fd_ = -1;
}

}  // namespace pc::process
