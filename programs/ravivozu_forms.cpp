// ravivozu-forms: the group's side of the forms. It lists the forms that arrived in a folder,
// shows them in any terminal, and writes them as a table for a spreadsheet or a script, reading
// them as the program writes them.
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/about.h"
#include "pc/process/system.h"
#include "review/form_folder.h"
#include "review/form_table.h"
#include "review/shown_text.h"
#include "review/text_output.h"

namespace {

constexpr std::string_view kProgram = "ravivozu-forms";

std::string HelpText() {
    const std::string name(kProgram);
    return "Usage: " + name + " [FOLDER]\n" +      //
           "       " + name + " show FILE...\n" +  //
           "       " + name + " export [FOLDER] --csv | --json\n" + "       " + name +
           " --help | --version\n" +
           R"(
Reads the application forms of Quorbel (QRB) that the ravivozu program writes.

  FOLDER         lists the forms in the folder (the current one without it):
                 file, kind of membership, handle, real name, finished or
                 unfinished, and the file's time, newest first
  show FILE...   prints the forms as text in the terminal's character set
  export         writes every form of the folder as a row, one column for each
                 question, in UTF-8 to standard output: --csv or --json

Every file whose name ends in .FRM (in any case) is read; a form is finished when
it has its footer. No character of a form can act on the terminal: each is shown
as the program shows it. What cannot be read is said on standard error, with the
file and the line, and the exit code is 1.
)" + "See " +
           name + "(1) for more.\n";
}

// Where a text goes, and whether all of it got there.
struct Output {
    int fd;
    // One failed write leaves this false for good, though later writes are still tried; main
    // checks it for standard output once all the text has been sent.
    bool ok = true;
    void Write(std::string_view utf8) {
        if (!review::WriteText(fd, utf8)) ok = false;
    }
};

// Returns 2, so that a script can tell a mistake in the command line from the 1 of a form that
// could not be read.
int Usage(Output& err, const std::string& what) {
    err.Write(std::string(kProgram) + ": " + what + "\nTry '" + std::string(kProgram) +
              " --help'.\n");
    return 2;
}

// Says what could not be read of each file; true when all of it was read.
bool Report(Output& err, const std::vector<review::FormFile>& files) {
    bool all = true;
    for (const review::FormFile& file : files) {
        const std::string problems = review::ProblemText(kProgram, file);
        if (problems.empty()) continue;
        err.Write(problems);
        all = false;
    }
    return all;
}

// `all` is only ever cleared here, so the caller must start it at true. The files returned still
// include those that failed; the list and the tables leave them out themselves.
std::vector<review::FormFile> Folder(Output& err, const std::string& folder, bool& all) {
    std::string failure;
    std::vector<review::FormFile> files = review::ReadFormFolder(folder, failure);
    if (!failure.empty()) {
        err.Write(std::string(kProgram) + ": " + review::VisibleName(folder) + ": " + failure +
                  "\n");
        all = false;
    }
    if (!Report(err, files)) all = false;
    return files;
}

// Goes on after a file that cannot be read: with A.FRM good and B.FRM absent, A is printed, B is
// named on standard error, and the result is 1.
int Show(Output& out, Output& err, const std::vector<std::string>& paths) {
    bool all = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const review::FormFile file = review::ReadFormFile(paths[i]);
        if (!Report(err, {file})) all = false;
        // Stricter than Report: a form with problems in some lines is still printed, and only a
        // file that was not read or is no form is skipped.
        if (!file.failure.empty() || !file.form.is_form) continue;
        // The heading depends on how many files were named, not on how many could be read.
        if (paths.size() > 1)
            out.Write((i ? "\n==> " : "==> ") + review::VisibleName(file.path) + " <==\n");
        out.Write(review::ShownText(file.bytes));
    }
    return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    pc::process::system::StandardStreamsAsBytes();
    // Has to come before the first Write, since WriteText may ask the locale for the terminal's
    // character set.
    review::StartTextOutput();
    Output out{STDOUT_FILENO}, err{STDERR_FILENO};
    // Looked at before the commands, so a request for help or version found here wins over show
    // and export.
    const app::AboutRequest about = app::AboutRequested(args);
    int code = 0;
    if (about != app::AboutRequest::kNone) {
        out.Write(about == app::AboutRequest::kHelp ? HelpText() : app::VersionText(kProgram));
    } else if (!args.empty() && args[0] == "show") {
        if (args.size() < 2) return Usage(err, "show needs the forms to show");
        code = Show(out, err, {args.begin() + 1, args.end()});
    } else if (!args.empty() && args[0] == "export") {
        std::vector<std::string> folders;
        std::string format;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--csv" || args[i] == "--json") {
                // Repeating the same option is accepted; only --csv together with --json is
                // refused.
                if (!format.empty() && format != args[i])
                    return Usage(err, "export takes one of --csv and --json");
                format = args[i];
            } else if (args[i].starts_with("-")) {
                // Anything that starts with "-" counts as an option, so a folder named "-old" has
                // to be given as "./-old".
                return Usage(err, "unknown option " + review::VisibleName(args[i]));
            } else {
                folders.push_back(args[i]);
            }
        }
        // Checked before the folder is read, so a mistake in the command line leaves standard
        // output empty.
        if (format.empty()) return Usage(err, "export needs --csv or --json");
        if (folders.size() > 1) return Usage(err, "export reads one folder");
        bool all = true;
        const auto files = Folder(err, folders.empty() ? "." : folders[0], all);
        // Written even when some files failed: the readable forms are exported, and the exit code
        // 1 tells that the table is not the whole folder.
        out.Write(format == "--csv" ? review::CsvText(files) : review::JsonText(files));
        code = all ? 0 : 1;
    } else {
        // The words show and export are taken as commands above, so a folder with such a name has
        // to be given as a path, such as "./show".
        if (args.size() > 1) return Usage(err, "one folder at a time");
        if (!args.empty() && args[0].starts_with("-"))
            return Usage(err, "unknown option " + review::VisibleName(args[0]));
        bool all = true;
        const auto files = Folder(err, args.empty() ? "." : args[0], all);
        out.Write(review::ListText(files));
        code = all ? 0 : 1;
    }
    // Output that was cut short turns even a code of 0 into 1.
    if (out.ok) return code;
    err.Write(std::string(kProgram) + ": cannot write to standard output\n");
    return 1;
}
