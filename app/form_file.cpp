#include "app/form_file.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>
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
    // The failure line names the working name: the run's own file, or the name the folder
    // refused; not where every name was another's, or the file was given up.
    bool named = true;
    bool lost = false;        // the file has no name in the folder that the run could find
    std::size_t written = 0;  // bytes the disk took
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

// The run's hold of its file, given up before the file is removed: Windows takes the name of a
// file away only once no handle of it is open (till then no other run may take the name).
void ReleaseHold() {
    if (form.lock_fd >= 0) close(form.lock_fd);
    form.lock_fd = -1;
}

// A working file the disk took nothing of is no form: it is removed, so that no empty file
// stands in the folder as a form with no answers, and the whole form is given after the run.
void GiveUpEmptyFile() {
    if (form.written != 0) return;
    close(form.fd);
    form.fd = -1;
    ReleaseHold();
    files::RemoveOwnFile(ui::BoundedString(form.working_name), form.id);
    form.created = false;
    form.named = false;
}

void WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(form.fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            FailWithErrno();
            GiveUpEmptyFile();
            return;
        }
        form.written += static_cast<std::size_t>(n);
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
    form.named = false;
    Fail("Every working name is in use");
}

// Where the form's file is, told by the file itself, never by the name the form had (a sysop's
// script may have moved it, and another run may take a name the moment it is free): the
// working name while that still holds it, else whatever name of the folder does. Where none
// does, the run says that it does not know.
void FindTheForm() {
    const ui::BoundedString working(form.working_name);
    if (files::WhatHolds(working, form.id) == files::Holder::kTheFile) {
        form.kept_name = form.working_name;
        return;
    }
    if (const auto name = files::NameHolding(form.id)) {
        form.kept_name = name->str();
        return;
    }
    form.lost = true;
    form.named = false;
    Fail("its file was moved away");
}

// Gives the finished form its final name, or where an entry has it, the next free name of the
// same stem. Each try is one rename of the form's own file that never replaces an entry, so
// nothing another run wrote is ever removed. A run alone replaces an older form of its final
// name (the candidate's own from an earlier run), unless another run still holds it. Where the
// folder refuses the rename itself, or the working name no longer holds the form, the form
// stays where it is.
void GiveFinalName() {
    const ui::BoundedString working(form.working_name);
    for (int n = 1; n <= kMostNumberedNames; ++n) {
        const std::string name = NumberedName(FinalFormName.view(), n);
        if (name == form.working_name) break;  // the form has that name already
        const ui::BoundedString to(name);
        if ((n == 1 && !pc::FolderShared() && files::ReplaceOlderFile(working, to, form.id)) ||
            files::RenameOwnFile(working, to, form.id)) {
            if (n > 1) form.kept_name = name;
            return;
        }
        // The next name is tried while the run's file still has its working name: this one
        // was another's, by an entry of the folder or, in a browser, by another tab's hold on a
        // name its own copy of the folder does not show.
        if (files::WhatHolds(working, form.id) != files::Holder::kTheFile) break;
    }
    FindTheForm();
}

// A final name that every disk takes and every listing shows, or the form keeps its working
// name: none that would leave the folder (a path separator, a drive's colon), begin hidden (a
// dot), hold a second dot or a character that DOS and FAT names refuse (wildcards, quotes,
// redirections, controls).
bool KeepsTheWorkingName(std::string_view name) {
    if (name.empty() || name.front() == '.' || std::count(name.begin(), name.end(), '.') > 1)
        return true;
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F ||
               std::string_view("*?\"<>|:\\/").find(c) != std::string_view::npos;
    });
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
        ReleaseHold();
        // Only the run's own file: whatever has come under its name is left alone.
        if (form.created) files::RemoveOwnFile(ui::BoundedString(form.working_name), form.id);
        return;
    }
    // An incomplete form keeps its working name, and an older form of the final name is kept.
    if (!form.created) {
        form.kept_name = form.working_name;
    } else if (!form.failure.empty() || KeepsTheWorkingName(FinalFormName.view())) {
        FindTheForm();
    } else {
        GiveFinalName();
    }
}

ui::BoundedString KeptFormName() {
    return form.kept_name.empty() ? FinalFormName : ui::BoundedString(form.kept_name);
}

bool FormWriteFailed() {
    return !form.failure.empty() && !form.discarded;
}

std::string FormFailureLine() {
    constexpr std::size_t kMostColumns = 79;  // one row, with no wrap before the line end
    if (form.lost)
        return " \xFE Your form's file was moved away, where to is not known: it is below.";
    // A file of the run's own holds a true beginning of the form: it is named where it is. The
    // name the folder refused is named too; no name where every one was another's.
    std::string head = " \xFE ";
    if (form.created)
        head += KeptFormName().str() + " cut short (";
    else
        head += (form.named ? form.working_name : std::string("Form")) + " not saved (";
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
    ReleaseHold();
    form = Form{};
    FormKept = false;
    FinalFormName = "";
}

}  // namespace app
