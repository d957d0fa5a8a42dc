#include "app/form_file.h"

#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/cp437.h"
#include "ui/file_ops.h"
#include "ui/strings.h"

namespace app {

bool FormKept = false;
ui::BoundedString FinalFormName;

// clang-format off
const std::array<std::string_view, 5> FormLogo = {
    R"(   ___   _   _   ___   ____   ____   _____  _      )",
    R"(  / _ \ | | | | / _ \ |  _ \ |  _ \ | ____|| |     )",
    R"( | | | || | | || | | || |_/ /| |_/ /|  _|  | |     )",
    R"( | |_| || |_| || |_| ||  _ \ |  _ \ | |___ | |___  )",
    R"(  \__\_\ \___/  \___/ |_| \_\|____/ |_____||_____| )",
};
// clang-format on

namespace {

constexpr char kLine = '\xC4';    // ─
constexpr char kSquare = '\xFE';  // ■
constexpr std::size_t kDividerLength = 76;
constexpr std::size_t kDividerLead = 26;
constexpr std::size_t kLogoIndent = 9;

// The form of this run: its descriptor while open, everything written to it, and the first
// failure of the file, which stops further writes so that no gap opens in the text on disk.
struct Form {
    bool open = false;     // between CreateFormFile and FinishFormFile
    bool created = false;  // the file was created: the working name is ours
    bool discarded = false;
    bool under_working_name = false;  // the finished form could not take its final name
    std::string working_name{WorkingFormName};
    int fd = -1;
    // Holds the lock on the form's file until the run ends, whatever name the file has by then.
    int lock_fd = -1;
    std::string text;
    std::string failure;  // why the form is not safely on disk; empty while all went well
};
Form form;

void Fail(std::string_view reason) {
    if (form.failure.empty()) form.failure = reason;
}
// The reason in plain English whatever the locale; a link in place of the form is refused as
// such, not as a loop.
void FailWithErrno() {
#ifdef __GLIBC__
    const char* description = strerrordesc_np(errno);
#else
    const char* description = strerror(errno);  // the same words in every locale
#endif
    Fail(errno == ELOOP ? "Is a symbolic link" : description);
}

void CloseDescriptor() {
    if (form.fd < 0) return;
    // Some file systems report a lost write only when the data goes to the disk.
    if (fsync(form.fd) != 0 && errno != EINVAL) FailWithErrno();
    if (close(form.fd) != 0) FailWithErrno();
    form.fd = -1;
}

void WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(form.fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            FailWithErrno();
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Several runs may share the folder (a board's nodes): each working file is locked while its
// run goes on, and a run that finds the working name taken by a live run uses the next one,
// QRB-AP2.FRM, QRB-AP3.FRM... One run alone always has QRB-APP.FRM.
constexpr int kMostWorkingNames = 999;

std::string WorkingName(int n) {
    std::string name(WorkingFormName);
    if (n == 1) return name;
    const std::string number = std::to_string(n);
    return name.replace(name.find('.') - number.size(), number.size(), number);
}

// Opens `name` for writing and locks it for this run: false when a live run holds it. A
// symbolic link is not followed, and only a regular file is written, so the form never lands
// outside the folder or in a device.
bool TakeWorkingFile(const std::string& name) {
    for (;;) {
        form.fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (form.fd < 0) {
            FailWithErrno();
            return true;
        }
        struct stat st, named;
        if (fstat(form.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(form.fd);
            form.fd = -1;
            Fail("Not a regular file");
            return true;
        }
        // A file system without locks has one run at a time, as ever.
        if (flock(form.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            close(form.fd);
            form.fd = -1;
            return false;
        }
        // The run that held it may have renamed it to its final name meanwhile: that file is
        // not ours to empty.
        if (stat(name.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            break;
        close(form.fd);
    }
    if (ftruncate(form.fd, 0) != 0) FailWithErrno();
    form.lock_fd = fcntl(form.fd, F_DUPFD_CLOEXEC, 3);
    form.working_name = name;
    form.created = true;
    fcntl(form.fd, F_SETFL, fcntl(form.fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

// Opens the working file for writing from empty.
void OpenWorkingFile() {
    for (int n = 1; n <= kMostWorkingNames; ++n)
        if (TakeWorkingFile(WorkingName(n))) return;
    Fail("Every working name is in use");
}

// A final name that would leave the current folder: a path separator or a drive prefix.
bool LeavesTheFolder(std::string_view name) {
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return drive || name.find_first_of("/\\") != std::string_view::npos;
}

}  // namespace

std::string SectionHeaderLine(FormSection section) {
    static constexpr std::string_view kNames[] = {
        "/ General Information /",  "/ Coder Information /",  "/ Artist Information /",
        "/ DistSite Information /", "/ Writer Information /",
    };
    std::string line(kDividerLead, kLine);
    line += kSquare;
    line += kNames[section - General];
    line += kSquare;
    line.resize(kDividerLength, kLine);
    return line;
}

std::string_view KindWord(ApplicationKind kind) {
    static constexpr std::string_view kWords[] = {"Coder ", "DistSite", "Artist ", "Writer "};
    return kWords[kind - Coder];
}

std::vector<std::string> FormHeadLines(ApplicationKind kind) {
    std::vector<std::string> lines;
    for (std::string_view logo : FormLogo) lines.push_back(std::string(kLogoIndent, ' ') += logo);
    lines.push_back("Apply form for: " + std::string(KindWord(kind)));
    return lines;
}

std::array<std::string, 2> FormFootLines() {
    return {std::string(kDividerLength, kLine), "<EOF>"};
}

void CreateFormFile(ApplicationKind kind) {
    ResetFormFileState();
    form.open = true;
    OpenWorkingFile();
    for (const std::string& line : FormHeadLines(kind)) WriteFormText(line + std::string(kLineEnd));
}

void WriteFormText(std::string_view text) {
    if (!form.open) return;
    form.text += text;
    if (form.fd >= 0 && form.failure.empty()) WriteAll(text);
}

void FinishFormFile(const ui::BoundedString& abbreviation) {
    if (!form.open) return;
    for (const std::string& line : FormFootLines()) WriteFormText(line + std::string(kLineEnd));
    FormKept = true;
    CloseDescriptor();
    form.open = false;
    FinalFormName = ui::UpperCase(ui::TrimLeading(ui::TrimTrailing(abbreviation)) + "-APP.FRM");

    const ui::BoundedString working(form.working_name);
    if (abbreviation.empty()) {
        FormKept = false;
        form.discarded = true;
        if (form.created) ui::DeleteFile(working);
        return;
    }
    // An incomplete form keeps its working name, and an older form of the final name is kept.
    if (!form.failure.empty()) return;
    if (FinalFormName.view() == form.working_name) return;
    // The form of a run still going on under that name (the same abbreviation on another node,
    // or another run's working name) stays; this one keeps its working name.
    if (!LeavesTheFolder(FinalFormName) && !ui::FileHeld(FinalFormName)) {
        if (ui::FileExists(FinalFormName)) ui::DeleteFile(FinalFormName);
        ui::RenameFile(working, FinalFormName);
    }
    form.under_working_name = ui::FileExists(working);
}

ui::BoundedString KeptFormName() {
    return form.under_working_name ? ui::BoundedString(form.working_name) : FinalFormName;
}

bool FormWriteFailed() {
    return !form.failure.empty() && !form.discarded;
}

std::string FormFailureLine() {
    constexpr std::size_t kMostColumns = 79;  // one row, with no wrap before the line end
    std::string head = " \xFE " + form.working_name + " not saved (";
    const std::string tail = "), your form is below.";
    const std::size_t room = kMostColumns - head.size() - tail.size();
    return head + form.failure.substr(0, room) + tail;
}

std::string FormText() {
    std::string out;
    std::string_view rest = form.text;
    while (!rest.empty()) {
        const std::size_t end = rest.find(kLineEnd);
        out += pc::Cp437ToUtf8(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        out += '\n';
        rest.remove_prefix(end + kLineEnd.size());
    }
    return out;
}

std::string_view FormBytes() {
    return form.text;
}

void ResetFormFileState() {
    if (form.fd >= 0) close(form.fd);
    if (form.lock_fd >= 0) close(form.lock_fd);
    form = Form{};
    FormKept = false;
    FinalFormName = "";
}

}  // namespace app
