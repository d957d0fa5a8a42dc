// The form in a folder that others use, where only POSIX shows it: entries planted under its
// names (links, pipes, a hard link), other runs' holds (flock), a full disk (a file-size
// limit), and names swapped under the run. POSIX only: Windows has no pipes, flock or file-size
// limit, and holds a file by its sharing mode, which file_rules_test.cpp tests on both systems.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/form_file.h"
#include "files/file_ops.h"
#include "form_writing.h"
#include "pc/shared_folder.h"
#include "planted_entries.h"
#include "temp_folder.h"

using namespace app;
using testing_support::kHead;
using testing_support::kTail;
using testing_support::Neighbour;
using testing_support::Planted;
using testing_support::TempFolder;
using testing_support::WriteForm;
using Names = std::set<std::string>;

namespace {

// Whatever the folder holds under the names the form wants stays as it was, and nothing out of
// the folder is written: a name in use is never the working file, and a final name in use gives
// way to the next of its stem, except that a run alone replaces its older form (on a terminal or
// in a window the candidate is the same person). On a board's door nothing is ever replaced.
TEST(FormFile, EntriesInTheWayOfTheFormStay) {
    struct Case {
        Planted kind;
        bool replaced_by_a_run_alone;
    };
    const Case cases[] = {
        {Planted::kOlderForm, true}, {Planted::kReadOnlyForm, false}, {Planted::kFolder, false},
        {Planted::kLinkOut, false},  {Planted::kDanglingLink, false}, {Planted::kHardLinkOut, true},
        {Planted::kPipe, false},
    };
    for (const bool door : {false, true}) {
        pc::SetFolderShared(door);
        for (const Case& c : cases) {
            const std::string what = std::string(door ? "door, " : "alone, ") +
                                     testing_support::kPlantedKinds[int(c.kind)].what;
            TempFolder folder;
            const Neighbour neighbour;
            ResetFormFileState();
            for (const char* name : {"QRB-APP.FRM", "QRB-AP2.FRM", "AB-APP.FRM"})
                neighbour.Plant(c.kind, name);
            CreateFormFile(Coder);
            EXPECT_EQ(TempFolder::Read("QRB-AP3.FRM").substr(0, 9), "         ") << what;
            WriteFormText("one line\r\n");
            FinishFormFile("ab");

            const bool replaced = c.replaced_by_a_run_alone && !door;
            const std::string form_in = replaced ? "AB-APP.FRM" : "AB-AP2.FRM";
            EXPECT_EQ(KeptFormName().str(), form_in) << what;
            EXPECT_EQ(FinalFormName.str(), "AB-APP.FRM") << what;
            EXPECT_TRUE(TempFolder::Read(form_in).ends_with("one line\r\n" + kTail)) << what;
            Names after{"QRB-APP.FRM", "QRB-AP2.FRM", "AB-APP.FRM"};
            if (!replaced) after.insert("AB-AP2.FRM");
            EXPECT_EQ(folder.Names(), after) << what;
            for (const char* name : {"QRB-APP.FRM", "QRB-AP2.FRM", "AB-APP.FRM"}) {
                if (!replaced || name != std::string_view("AB-APP.FRM")) {
                    EXPECT_TRUE(neighbour.Untouched(c.kind, name)) << what << ": " << name;
                }
            }
            EXPECT_TRUE(neighbour.OutsideUntouched()) << what;
            EXPECT_FALSE(FormWriteFailed()) << what;
            ResetFormFileState();
        }
    }
    pc::SetFolderShared(false);
}

// A host that keeps the holds itself (the browser's tabs) is asked for each name the form
// takes, and a name it says another run has is passed over.
TEST(FormFile, TheHostDecidesWhichNamesAreHeld) {
    TempFolder folder;
    ResetFormFileState();
    static std::vector<std::string> asked;
    asked.clear();
    pc::SetFolderShared(true);
    pc::SetHoldTaker([](int fd) {
        const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
        asked.push_back(path.filename());
        return asked.size() > 1;  // the first working name is another run's
    });
    const std::string form = WriteForm(Coder, "ab");
    pc::SetHoldTaker(nullptr);
    pc::SetFolderShared(false);
    EXPECT_EQ(asked, (std::vector<std::string>{"QRB-APP.FRM", "QRB-AP2.FRM"}));
    EXPECT_EQ(KeptFormName().str(), "AB-APP.FRM");
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), form);
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "");  // the other run's, untouched
    ResetFormFileState();
}

// A disk that fills up while the form is written: what is on disk is a true beginning of the
// form, with no gap, and it keeps the working name so that an older form is not replaced by it.
TEST(FormFile, DiskFullWhileWriting) {
    TempFolder folder;
    ResetFormFileState();
    TempFolder::Write("AB-APP.FRM", "old");
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const rlim_t kRoom = 200;  // within the fourth line of the logo: a short write
    rlimit small = saved;
    small.rlim_cur = kRoom;
    setrlimit(RLIMIT_FSIZE, &small);

    CreateFormFile(Coder);
    WriteFormText("more\r\n");
    setrlimit(RLIMIT_FSIZE, &saved);
    WriteFormText("after the disk had room again\r\n");
    FinishFormFile("ab");
    sigaction(SIGXFSZ, &previous, nullptr);

    const std::string on_disk = TempFolder::Read("QRB-APP.FRM");
    EXPECT_EQ(on_disk.size(), kRoom);
    EXPECT_EQ(on_disk, kHead.substr(0, kRoom));
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "old");
    EXPECT_TRUE(FormWriteFailed());
    EXPECT_TRUE(FormKept);
    EXPECT_EQ(FormFailureLine(),
              " \xFE QRB-APP.FRM cut short (File too large), your form is below.");
    const std::string text = FormText();
    EXPECT_NE(text.find("Apply form for: Coder \nmore\nafter the disk had room again\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\n<EOF>\n"));
}

// A disk with no room at all: the working file it took nothing of is removed (no empty file
// stands in the folder as a form), and the line names no file.
TEST(FormFile, DiskFullFromTheStart) {
    TempFolder folder;
    ResetFormFileState();
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit none = saved;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    CreateFormFile(Coder);
    setrlimit(RLIMIT_FSIZE, &saved);
    WriteFormText("after the disk had room again\r\n");
    FinishFormFile("ab");
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(folder.Names(), Names{});
    EXPECT_TRUE(FormWriteFailed());
    EXPECT_EQ(FormFailureLine(), " \xFE Form not saved (File too large), your form is below.");
    EXPECT_NE(FormText().find("Apply form for: Coder \nafter the disk had room again\n"),
              std::string::npos);
    EXPECT_TRUE(FormText().ends_with("\n<EOF>\n"));
}

}  // namespace

namespace {

// Another run in the same folder holding its form's file, as every run does until it ends.
class OtherRun {
  public:
    explicit OtherRun(const std::string& name) {
        TempFolder::Write(name, "other");
        fd_ = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(flock(fd_, LOCK_EX | LOCK_NB), 0) << name;
    }
    ~OtherRun() { close(fd_); }
    OtherRun(const OtherRun&) = delete;
    OtherRun& operator=(const OtherRun&) = delete;

  private:
    int fd_ = -1;
};

bool Lockable(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
}

}  // namespace

// Runs on several nodes share a folder: no run's file is emptied, deleted or replaced while
// that run goes on, and each reminder names the file that holds that run's form.
TEST(FormFile, RunsInOneFolderKeepTheirOwnForms) {
    struct Case {
        std::vector<std::string> held;  // the files of other runs going on
        std::string abbreviation;
        Names after;          // the other runs' files and this run's form
        std::string form_in;  // "" when discarded
    };
    const Case cases[] = {
        {{"QRB-APP.FRM"}, "ab", {"QRB-APP.FRM", "AB-APP.FRM"}, "AB-APP.FRM"},
        {{"QRB-APP.FRM", "QRB-AP2.FRM"},
         "ab",
         {"QRB-APP.FRM", "QRB-AP2.FRM", "AB-APP.FRM"},
         "AB-APP.FRM"},
        {{"QRB-AP2.FRM"}, "ab", {"QRB-AP2.FRM", "AB-APP.FRM"}, "AB-APP.FRM"},
        {{"QRB-APP.FRM"}, "", {"QRB-APP.FRM"}, ""},
        // The same abbreviation as a run that is still showing its reminder: even a run that
        // would replace an older form leaves that one.
        {{"AB-APP.FRM"}, "ab", {"AB-APP.FRM", "AB-AP2.FRM"}, "AB-AP2.FRM"},
        // A final name that is another run's working name.
        {{"QRB-APP.FRM"}, "qrb", {"QRB-APP.FRM", "QRB-AP2.FRM"}, "QRB-AP2.FRM"},
        {{"QRB-APP.FRM"}, "a/", {"QRB-APP.FRM", "QRB-AP2.FRM"}, "QRB-AP2.FRM"},
    };
    for (const Case& c : cases) {
        const std::string what = "'" + c.abbreviation + "' beside " + c.held.front();
        TempFolder folder;
        ResetFormFileState();
        std::vector<std::unique_ptr<OtherRun>> others;
        for (const std::string& name : c.held) others.push_back(std::make_unique<OtherRun>(name));
        const std::string form = WriteForm(Coder, ui::BoundedString(c.abbreviation));
        EXPECT_EQ(folder.Names(), c.after) << what;
        for (const std::string& name : c.held)
            EXPECT_EQ(TempFolder::Read(name), "other") << what << ": " << name;
        if (!c.form_in.empty()) {
            EXPECT_EQ(TempFolder::Read(c.form_in), form) << what;
            EXPECT_EQ(KeptFormName().str(), c.form_in) << what;
        }
        EXPECT_FALSE(FormWriteFailed()) << what;
        ResetFormFileState();
    }
}

// The form's file stays held to the end of the run, under its final name too, and is free
// for the next run after.
TEST(FormFile, TheFormIsHeldUntilTheRunEnds) {
    TempFolder folder;
    ResetFormFileState();
    CreateFormFile(Writer);
    EXPECT_FALSE(Lockable("QRB-APP.FRM"));
    FinishFormFile("ab");
    EXPECT_FALSE(Lockable("AB-APP.FRM"));
    ResetFormFileState();
    EXPECT_TRUE(Lockable("AB-APP.FRM"));
    ResetFormFileState();
}

namespace {

// A sysop's script or another process may change the names in the folder between the run's
// steps. How the folder is changed before the form is finished.
enum class Swap {
    kNone,
    kMovedOut,                 // the working file filed into a folder of its own
    kMovedOutAndNameTaken,     // ... and another run's file under its working name
    kMovedWithin,              // the working file renamed MOVED.FRM
    kMovedWithinAndNameTaken,  // ... and another run's file under its working name
};

void Plant(Swap swap, std::vector<std::unique_ptr<OtherRun>>& others) {
    if (swap == Swap::kNone) return;
    const bool out = swap == Swap::kMovedOut || swap == Swap::kMovedOutAndNameTaken;
    if (out) std::filesystem::create_directory("FILED");
    std::filesystem::rename(WorkingFormName, out ? "FILED/QRB-APP.FRM" : "MOVED.FRM");
    if (swap == Swap::kMovedOutAndNameTaken || swap == Swap::kMovedWithinAndNameTaken)
        others.push_back(std::make_unique<OtherRun>(std::string(WorkingFormName)));
}

}  // namespace

// The run deletes and renames only its own file, told by the file itself: whatever has come
// under its working name is left as it is, and the reminder names the file that holds the
// form, or the exit says plainly that where it went is not known (and gives the form itself).
TEST(FormFile, NamesChangedUnderTheRunAreToldByTheFile) {
    struct Case {
        Swap swap;
        std::string abbreviation;
        Names after;          // the folder's entries afterwards
        std::string form_in;  // where the reminder says the form is; "" for none
        bool lost;            // the exit says it does not know where the form is
    };
    const Case cases[] = {
        {Swap::kMovedOutAndNameTaken, "", {"FILED", "QRB-APP.FRM"}, "", false},
        {Swap::kMovedOutAndNameTaken, "ab", {"FILED", "QRB-APP.FRM"}, "", true},
        {Swap::kMovedOut, "ab", {"FILED"}, "", true},
        {Swap::kMovedOut, "", {"FILED"}, "", false},
        {Swap::kMovedWithin, "ab", {"MOVED.FRM"}, "MOVED.FRM", false},
        {Swap::kMovedWithinAndNameTaken, "ab", {"MOVED.FRM", "QRB-APP.FRM"}, "MOVED.FRM", false},
        {Swap::kMovedWithinAndNameTaken, "a/", {"MOVED.FRM", "QRB-APP.FRM"}, "MOVED.FRM", false},
        {Swap::kMovedWithinAndNameTaken, "", {"MOVED.FRM", "QRB-APP.FRM"}, "", false},
    };
    for (const bool door : {false, true}) {
        for (const Case& c : cases) {
            const std::string what = "'" + c.abbreviation + "' " + std::to_string(int(c.swap));
            TempFolder folder;
            ResetFormFileState();
            pc::SetFolderShared(door);
            std::vector<std::unique_ptr<OtherRun>> others;
            CreateFormFile(Coder);
            WriteFormText("every answer but the last\r\n");
            Plant(c.swap, others);
            FinishFormFile(ui::BoundedString(c.abbreviation));
            EXPECT_EQ(folder.Names(), c.after) << what;
            if (!others.empty()) {
                EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "other") << what;
            }
            if (c.swap == Swap::kMovedOut || c.swap == Swap::kMovedOutAndNameTaken) {
                EXPECT_TRUE(TempFolder::Read("FILED/QRB-APP.FRM").ends_with("<EOF>\r\n")) << what;
            }
            EXPECT_EQ(FormWriteFailed(), c.lost) << what;
            if (c.lost) {
                EXPECT_EQ(FormFailureLine(),
                          " \xFE Your form's file was moved away, where to is "
                          "not known: it is below.");
            }
            if (!c.form_in.empty()) {
                EXPECT_EQ(KeptFormName().str(), c.form_in) << what;
                EXPECT_TRUE(TempFolder::Read(c.form_in).ends_with("<EOF>\r\n")) << what;
            }
            ResetFormFileState();
        }
    }
    pc::SetFolderShared(false);
}

// A run alone replaces an older form of its final name after taking its hold: what comes
// under either name while it takes the hold (a pipe, a link or a file renamed over the final
// name in a loop, the working file moved away) is never replaced or renamed, and the reminder
// names the file that holds the form.
TEST(FormFile, NamesSwappedWhileTheOlderFormIsHeld) {
    enum class During { kPipeOverTheFinalName, kLinkOverTheFinalName, kWorkingFileMoved };
    struct Case {
        During during;
        Names after;
        std::string form_in;
    };
    const Case cases[] = {
        {During::kPipeOverTheFinalName, {"AB-APP.FRM", "AB-AP2.FRM"}, "AB-AP2.FRM"},
        {During::kLinkOverTheFinalName, {"AB-APP.FRM", "AB-AP2.FRM"}, "AB-AP2.FRM"},
        {During::kWorkingFileMoved, {"AB-APP.FRM", "MOVED.FRM", "QRB-APP.FRM"}, "MOVED.FRM"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ResetFormFileState();
        TempFolder::Write("AB-APP.FRM", "older");
        static During during;
        during = c.during;
        // The seam of the holds: called as the run takes the older form's hold.
        pc::SetHoldTaker([](int fd) {
            const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd));
            if (path.filename() != "AB-APP.FRM") return true;
            if (during == During::kWorkingFileMoved) {
                std::filesystem::rename("QRB-APP.FRM", "MOVED.FRM");
                TempFolder::Write("QRB-APP.FRM", "another's");
            } else {
                if (during == During::kPipeOverTheFinalName)
                    mkfifo("SWAP", 0600);
                else
                    symlink("/etc/passwd", "SWAP");
                std::filesystem::rename("SWAP", "AB-APP.FRM");
            }
            return true;
        });
        CreateFormFile(Artist);
        FinishFormFile("ab");
        pc::SetHoldTaker(nullptr);
        EXPECT_EQ(folder.Names(), c.after);
        EXPECT_FALSE(FormWriteFailed());
        EXPECT_EQ(KeptFormName().str(), c.form_in);
        EXPECT_TRUE(TempFolder::Read(c.form_in).ends_with("<EOF>\r\n"));
        if (c.during == During::kWorkingFileMoved) {
            EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "older");
            EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "another's");
        }
        ResetFormFileState();
    }
}

// Abbreviations give names that every disk takes and every listing shows: one that would begin
// hidden, hold a second dot or a character DOS and FAT names refuse keeps the working name, as
// one that would leave the folder does, and the reminder names it. One that begins with '-' is
// made as ever; `ls -- *.FRM` lists it with every other form of the folder.
TEST(FormFile, AbbreviationsGiveNamesEveryDiskTakes) {
    struct Case {
        std::string abbreviation;
        std::string form_in;  // one folder for all, so the working names count up
    };
    const Case cases[] = {
        {"..", "QRB-APP.FRM"},    {".a", "QRB-AP2.FRM"},    {"-", "--APP.FRM"},
        {"-x", "-X-APP.FRM"},     {"*?", "QRB-AP3.FRM"},    {"a\"", "QRB-AP4.FRM"},
        {"\x82.", "QRB-AP5.FRM"}, {"  ", "-APP.FRM"},       {"a|", "QRB-AP6.FRM"},
        {"<>", "QRB-AP7.FRM"},    {"a\x7f", "QRB-AP8.FRM"}, {"\x82z", "\x82Z-APP.FRM"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        ResetFormFileState();
        const std::string form = WriteForm(Coder, ui::BoundedString(c.abbreviation));
        EXPECT_EQ(KeptFormName().str(), c.form_in) << c.abbreviation;
        EXPECT_EQ(TempFolder::Read(files::FileSystemName(ui::BoundedString(c.form_in))), form)
            << c.abbreviation;
        EXPECT_FALSE(FormWriteFailed()) << c.abbreviation;
    }
    ResetFormFileState();
    FILE* ls = popen("ls -- *.FRM 2>&1", "r");
    ASSERT_NE(ls, nullptr);
    Names listed;
    char line[256];
    while (fgets(line, sizeof line, ls)) listed.insert(std::string(line, strcspn(line, "\n")));
    EXPECT_EQ(pclose(ls), 0);
    EXPECT_EQ(listed, folder.Names());
    EXPECT_EQ(listed.size(), std::size(cases));
}
