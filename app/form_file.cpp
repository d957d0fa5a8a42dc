#include "app/form_file.h"

#include <string.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_ops.h"
#include "pc/cp437.h"
#include "pc/shared_folder.h"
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
    std::string working_name{WorkingFormName};
    std::string kept_name;  // where the finished form is, when not under FinalFormName
    files::FileId id;       // the form's file, whatever name it has
    int fd = -1;
    // Holds the form's file until the run ends, whatever name the file has by then.
    int lock_fd = -1;
    std::string text;
    std::string failure;  // why the form is not safely on disk; empty while all went well
};
Form form;

void Fail(std::string_view reason) {
    if (form.failure.empty()) form.failure = reason;
}
// The reason in plain English whatever the locale.
void FailWithErrno() {
#ifdef __GLIBC__
    const char* description = strerrordesc_np(errno);
#else
    const char* description = strerror(errno);  // the same words in every locale
#endif
    Fail(description);
}

void CloseDescriptor() {
    if (form.fd < 0) return;
    // Some file systems report a lost write only when the data goes to the disk.
    if (!files::SyncFile(form.fd)) FailWithErrno();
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

// Several runs may share the folder (a board's nodes), and a run may have left its file behind
// (it was broken off, or its form could not take its final name). A name in use is never taken
// again: the working file is the first of QRB-APP.FRM, QRB-AP2.FRM, QRB-AP3.FRM... that is
// free, and a final name in use, where it cannot be replaced, gives way to the next of
// AB-APP.FRM, AB-AP2.FRM... in the same way.
constexpr int kMostNumberedNames = 999;

// The name itself for 1, otherwise the name with its last characters before the extension
// replaced by the number (every name numbered here has at least four there).
std::string NumberedName(std::string_view name, int n) {
    std::string numbered(name);
    if (n == 1) return numbered;
    const std::string number = std::to_string(n);
    const std::size_t dot = numbered.rfind('.');
    return numbered.replace(dot - number.size(), number.size(), number);
}

// Creates the working file under the first free working name, held for this run.
void OpenWorkingFile() {
    for (int n = 1; n <= kMostNumberedNames; ++n) {
        form.working_name = NumberedName(WorkingFormName, n);
        form.fd = files::CreateNewFile(ui::BoundedString(form.working_name));
        if (form.fd < 0 && errno == EEXIST) continue;
        if (form.fd < 0) return FailWithErrno();
        form.id = files::IdOfOpenFile(form.fd);
        form.lock_fd = files::KeepOpen(form.fd);
        form.created = true;
        return;
    }
    form.working_name = WorkingFormName;
    Fail("Every working name is in use");
}

// What has a name in the folder: nothing, the form's own file, or another entry. Told by the
// file itself, never by the name the form had, which another run may take the moment it is free;
// and literally, wildcards and all.
enum class Entry { kNone, kTheForm, kOther };
Entry EntryNamed(const std::string& name) {
    const std::optional<files::FileId> id = files::IdOfEntry(ui::BoundedString(name));
    if (!id) return Entry::kNone;
    return *id == form.id ? Entry::kTheForm : Entry::kOther;
}

// Gives the finished form its final name, or where an entry has it, the next free name of the
// same stem. Each try is one rename that never replaces an entry, so nothing another run wrote
// is ever removed. A run alone replaces an older form of its final name (the candidate's own
// from an earlier run), unless another run still holds it. Where the folder refuses the rename
// itself, the form keeps its working name.
void GiveFinalName() {
    const ui::BoundedString working(form.working_name);
    for (int n = 1; n <= kMostNumberedNames; ++n) {
        const std::string name = NumberedName(FinalFormName.view(), n);
        if (name == form.working_name) break;  // the form has that name already
        const ui::BoundedString to(name);
        if (!(n == 1 && !pc::FolderShared() && files::ReplaceOlderFile(working, to)))
            files::RenameFile(working, to);
        const Entry entry = EntryNamed(name);
        if (entry == Entry::kTheForm) {
            if (n > 1) form.kept_name = name;
            return;
        }
        if (entry == Entry::kNone) break;
    }
    form.kept_name = form.working_name;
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

    if (abbreviation.empty()) {
        FormKept = false;
        form.discarded = true;
        if (form.created) files::RemoveFile(ui::BoundedString(form.working_name));
        return;
    }
    // An incomplete form keeps its working name, and an older form of the final name is kept.
    if (!form.failure.empty() || LeavesTheFolder(FinalFormName)) {
        form.kept_name = form.working_name;
        return;
    }
    GiveFinalName();
}

ui::BoundedString KeptFormName() {
    return form.kept_name.empty() ? FinalFormName : ui::BoundedString(form.kept_name);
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
