#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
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
#include "temp_folder.h"

using namespace app;
using testing_support::TempFolder;
using Names = std::set<std::string>;

namespace {

const std::string kHead = [] {
    std::string head;
    for (std::string_view logo : FormLogo) head += "         " + std::string(logo) + "\r\n";
    return head;
}();
const std::string kTail = std::string(76, '\xC4') + "\r\n<EOF>\r\n";

// A form with one line of text between head and tail.
std::string WriteForm(ApplicationKind kind, const ui::BoundedString& abbreviation) {
    CreateFormFile(kind);
    WriteFormText("one line\r\n");
    FinishFormFile(abbreviation);
    return kHead + "Apply form for: " + std::string(KindWord(kind)) + "\r\none line\r\n" + kTail;
}

TEST(FormFile, LogoIsFiveLinesOf51LineArtCharacters) {
    for (std::string_view line : FormLogo) {
        EXPECT_EQ(line.size(), 51u) << line;
        EXPECT_EQ(line.find_first_not_of(" _/\\|"), std::string_view::npos) << line;
    }
}

TEST(FormFile, DividerLinesAndKindWords) {
    struct Divider {
        FormSection section;
        std::string name;
        std::size_t trailing;
    };
    const Divider dividers[] = {
        {General, "/ General Information /", 25},
        {CoderSection, "/ Coder Information /", 27},
        {ArtistSection, "/ Artist Information /", 26},
        {DistSiteSection, "/ DistSite Information /", 24},
        {WriterSection, "/ Writer Information /", 26},
    };
    for (const Divider& d : dividers)
        EXPECT_EQ(SectionHeaderLine(d.section), std::string(26, '\xC4') + "\xFE" + d.name + "\xFE" +
                                                    std::string(d.trailing, '\xC4'))
            << d.name;

    EXPECT_EQ(KindWord(Coder), "Coder ");
    EXPECT_EQ(KindWord(DistSite), "DistSite");
    EXPECT_EQ(KindWord(Artist), "Artist ");
    EXPECT_EQ(KindWord(Writer), "Writer ");
}

TEST(FormFile, EveryPieceIsOnDiskAsSoonAsItIsWritten) {
    TempFolder folder;
    ResetFormFileState();
    TempFolder::Write("QRB-APP.FRM", std::string(5000, 'x'));  // an older working file
    CreateFormFile(Writer);
    const std::string head = kHead + "Apply form for: Writer \r\n";
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), head);
    WriteFormText("    Question:   ");
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), head + "    Question:   ");
    EXPECT_FALSE(FormKept);
    FinishFormFile("ab");
    EXPECT_EQ(folder.Names(), Names{"AB-APP.FRM"});
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), head + "    Question:   " + kTail);
    EXPECT_FALSE(FormWriteFailed());
}

TEST(FormFile, FinalName) {
    struct Case {
        std::string abbreviation;
        Names before;  // files there before the form is made, each holding "old"
        Names after;   // the files afterwards: the form and those still holding "old"
        std::string form_in;
        std::string final_name;
        bool kept;
    };
    const Case cases[] = {
        {"ab", {}, {"AB-APP.FRM"}, "AB-APP.FRM", "AB-APP.FRM", true},
        {"AB", {}, {"AB-APP.FRM"}, "AB-APP.FRM", "AB-APP.FRM", true},
        {" x", {}, {"X-APP.FRM"}, "X-APP.FRM", "X-APP.FRM", true},
        {"x ", {}, {"X-APP.FRM"}, "X-APP.FRM", "X-APP.FRM", true},
        {" ", {}, {"-APP.FRM"}, "-APP.FRM", "-APP.FRM", true},
        {"  ", {}, {"-APP.FRM"}, "-APP.FRM", "-APP.FRM", true},
        {"", {}, {}, "", "-APP.FRM", false},
        {"", {"QRB-APP.FRM", "-APP.FRM"}, {"-APP.FRM"}, "", "-APP.FRM", false},
        {"ab", {"AB-APP.FRM"}, {"AB-APP.FRM"}, "AB-APP.FRM", "AB-APP.FRM", true},
        {"ab",
         {"QRB-APP.FRM", "CD-APP.FRM"},
         {"AB-APP.FRM", "CD-APP.FRM"},
         "AB-APP.FRM",
         "AB-APP.FRM",
         true},
        {"ab", {"ab-app.frm"}, {"ab-app.frm", "AB-APP.FRM"}, "AB-APP.FRM", "AB-APP.FRM", true},
        // Letters from 80h up keep their case and reach the disk readable.
        {"\x82z", {}, {"éZ-APP.FRM"}, "éZ-APP.FRM", "\x82Z-APP.FRM", true},
        // Wildcards are plain characters: nothing they would match is touched.
        {"*", {"AB-APP.FRM"}, {"AB-APP.FRM", "*-APP.FRM"}, "*-APP.FRM", "*-APP.FRM", true},
        {"?b", {"AB-APP.FRM"}, {"AB-APP.FRM", "?B-APP.FRM"}, "?B-APP.FRM", "?B-APP.FRM", true},
        // A name that would leave the folder: the form keeps its working name.
        {"a/", {}, {"QRB-APP.FRM"}, "QRB-APP.FRM", "A/-APP.FRM", true},
        {"/", {"-APP.FRM"}, {"QRB-APP.FRM", "-APP.FRM"}, "QRB-APP.FRM", "/-APP.FRM", true},
        {"\\", {}, {"QRB-APP.FRM"}, "QRB-APP.FRM", "\\-APP.FRM", true},
        {"c:", {}, {"QRB-APP.FRM"}, "QRB-APP.FRM", "C:-APP.FRM", true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ResetFormFileState();
        for (const std::string& name : c.before) TempFolder::Write(name, "old");
        const std::string form = WriteForm(Artist, ui::BoundedString(c.abbreviation));
        const std::string what = "'" + c.abbreviation + "'";
        EXPECT_EQ(folder.Names(), c.after) << what;
        for (const std::string& name : c.after)
            EXPECT_EQ(TempFolder::Read(name), name == c.form_in ? form : "old") << what << name;
        EXPECT_EQ(FinalFormName.str(), c.final_name) << what;
        EXPECT_EQ(FormKept, c.kept) << what;
        if (c.kept) {
            const bool renamed = c.form_in != WorkingFormName;
            EXPECT_EQ(KeptFormName().str(), renamed ? c.final_name : c.form_in) << what;
        }
        EXPECT_FALSE(FormWriteFailed()) << what;
    }
}

// What stands in the way of the final name stays; so does the form, under its working name.
TEST(FormFile, AnOlderFormThatCannotBeRemovedIsKept) {
    TempFolder folder;
    ResetFormFileState();
    TempFolder::Write("AB-APP.FRM", "old");
    chmod("AB-APP.FRM", 0444);
    std::filesystem::create_directory("CD-APP.FRM");

    const std::string form = WriteForm(Coder, "ab");
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "old");
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), form);
    EXPECT_TRUE(FormKept);
    EXPECT_EQ(FinalFormName.str(), "AB-APP.FRM");
    EXPECT_EQ(KeptFormName().str(), "QRB-APP.FRM");  // what the exit's reminder names

    ResetFormFileState();
    WriteForm(Coder, "cd");
    EXPECT_TRUE(std::filesystem::is_directory("CD-APP.FRM"));
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), form);
    EXPECT_EQ(KeptFormName().str(), "QRB-APP.FRM");
    EXPECT_EQ(folder.Names(), (Names{"AB-APP.FRM", "CD-APP.FRM", "QRB-APP.FRM"}));
}

TEST(FormFile, NothingIsWrittenWithNoFormOpen) {
    TempFolder folder;
    ResetFormFileState();
    WriteFormText("stray\r\n");
    FinishFormFile("ab");
    EXPECT_EQ(folder.Names(), Names{});
    EXPECT_FALSE(FormKept);
    EXPECT_EQ(FormText(), "");
}

// A file beside the current folder, named after it.
std::string Outside() {
    return "../" + std::filesystem::current_path().filename().string() + ".outside";
}

// The working name is taken by something the form may not be written into.
TEST(FormFile, FormThatCannotBeCreated) {
    struct Case {
        const char* what;
        void (*prepare)();
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", [] { std::filesystem::create_directory("QRB-APP.FRM"); }, "Is a directory"},
        {"a link out of the folder",
         [] {
             TempFolder::Write(Outside(), "outside");
             std::filesystem::create_symlink(Outside(), "QRB-APP.FRM");
         },
         "Is a symbolic link"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        ResetFormFileState();
        c.prepare();
        TempFolder::Write("AB-APP.FRM", "old");
        const Names before = folder.Names();
        const std::string form = WriteForm(DistSite, "ab");

        EXPECT_TRUE(FormWriteFailed()) << c.what;
        EXPECT_EQ(folder.Names(), before) << c.what;  // nothing renamed, nothing deleted
        EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "old") << c.what;
        const std::string line = FormFailureLine();
        EXPECT_EQ(line, std::string(" \xFE QRB-APP.FRM not saved (") + c.reason +
                            "), your form is below.")
            << c.what;
        EXPECT_LE(line.size(), 79u);
        // The whole form, printable: UTF-8 glyphs and plain line feeds.
        std::string expected = form;
        for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;)
            expected.replace(at, 2, "\n");
        for (std::size_t at; (at = expected.find('\xC4')) != std::string::npos;)
            expected.replace(at, 1, "─");
        EXPECT_EQ(FormText(), expected) << c.what;
        if (std::filesystem::exists(Outside())) {
            EXPECT_EQ(TempFolder::Read(Outside()), "outside");
            std::filesystem::remove(Outside());
        }
    }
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
              " \xFE QRB-APP.FRM not saved (File too large), your form is below.");
    const std::string text = FormText();
    EXPECT_NE(text.find("Apply form for: Coder \nmore\nafter the disk had room again\n"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\n<EOF>\n"));
}

TEST(FormFile, FailureOfADiscardedFormIsNotReported) {
    TempFolder folder;
    ResetFormFileState();
    std::filesystem::create_directory("QRB-APP.FRM");
    WriteForm(Writer, "");
    EXPECT_FALSE(FormWriteFailed());
    EXPECT_FALSE(FormKept);
    EXPECT_TRUE(std::filesystem::is_directory("QRB-APP.FRM"));
}

TEST(FormFile, FailureLineFitsOneRow) {
    TempFolder folder;
    ResetFormFileState();
    std::filesystem::create_directory("QRB-APP.FRM");
    WriteForm(Writer, "ab");
    ASSERT_TRUE(FormWriteFailed());
    EXPECT_TRUE(FormFailureLine().starts_with(" \xFE "));
    EXPECT_LE(FormFailureLine().size(), 79u);
    ResetFormFileState();
    EXPECT_FALSE(FormWriteFailed());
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
        // The same abbreviation as a run that is still showing its reminder.
        {{"AB-APP.FRM"}, "ab", {"AB-APP.FRM", "QRB-APP.FRM"}, "QRB-APP.FRM"},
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
    // One run at a time: the working name is QRB-APP.FRM again, and an older one is emptied.
    TempFolder::Write("QRB-APP.FRM", std::string(5000, 'x'));
    CreateFormFile(Writer);
    EXPECT_EQ(folder.Names(), (Names{"AB-APP.FRM", "QRB-APP.FRM"}));
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), kHead + "Apply form for: Writer \r\n");
    ResetFormFileState();
}
