// The form file as both systems write it: its text, its names, the next free name of a stem,
// a form that cannot be made, one left unfinished. These run on Linux and, cross-built, on
// Windows under wine; what needs POSIX entries, holds or limits is in form_file_folder_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/form_file.h"
#include "files/file_ops.h"
#include "form_writing.h"
#include "pc/shared_folder.h"
#include "temp_folder.h"

using namespace app;
using testing_support::FormFolder;
using testing_support::kHead;
using testing_support::kTail;
using testing_support::TempFolder;
using testing_support::Utf8Path;
using testing_support::WriteForm;
using Names = std::set<std::string>;

namespace {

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
    FormFolder folder;
    ResetFormFileState();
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
        {"", {"QRB-APP.FRM", "-APP.FRM"}, {"QRB-APP.FRM", "-APP.FRM"}, "", "-APP.FRM", false},
        // A run alone replaces an older form of its final name: the candidate's own.
        {"ab", {"AB-APP.FRM"}, {"AB-APP.FRM"}, "AB-APP.FRM", "AB-APP.FRM", true},
        {"ab",
         {"QRB-APP.FRM", "CD-APP.FRM"},
         {"QRB-APP.FRM", "AB-APP.FRM", "CD-APP.FRM"},
         "AB-APP.FRM",
         "AB-APP.FRM",
         true},
        // Letters from 80h up keep their case and reach the disk readable.
        {"\x82z", {}, {"éZ-APP.FRM"}, "éZ-APP.FRM", "\x82Z-APP.FRM", true},
        // Wildcards keep the working name, and nothing they would match is touched.
        {"*", {"AB-APP.FRM"}, {"AB-APP.FRM", "QRB-APP.FRM"}, "QRB-APP.FRM", "*-APP.FRM", true},
        // A name that would leave the folder: the form keeps its working name.
        {"a/", {}, {"QRB-APP.FRM"}, "QRB-APP.FRM", "A/-APP.FRM", true},
        {"/", {"-APP.FRM"}, {"QRB-APP.FRM", "-APP.FRM"}, "QRB-APP.FRM", "/-APP.FRM", true},
        {"\\", {}, {"QRB-APP.FRM"}, "QRB-APP.FRM", "\\-APP.FRM", true},
        {"c:", {}, {"QRB-APP.FRM"}, "QRB-APP.FRM", "C:-APP.FRM", true},
    };
    for (const Case& c : cases) {
        FormFolder folder;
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

// Whether the folder's file system tells names apart by their letters' case: POSIX ones do,
// Windows' do not.
bool NamesTellCase() {
    TempFolder::Write("case", "");
    const bool told = !std::filesystem::exists("CASE");
    std::filesystem::remove("case");
    return told;
}

// An older form under the final name in other letters: where the file system tells case apart
// it is another file, left beside the form; where it does not, it is the candidate's older form
// under that name, which a run alone replaces.
TEST(FormFile, AnOlderFormInOtherLetters) {
    FormFolder folder;
    ResetFormFileState();
    TempFolder::Write("ab-app.frm", "old");
    const std::string form = WriteForm(Artist, "ab");
    EXPECT_EQ(KeptFormName().str(), "AB-APP.FRM");
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), form);
    if (NamesTellCase()) {
        EXPECT_EQ(folder.Names(), (Names{"ab-app.frm", "AB-APP.FRM"}));
        EXPECT_EQ(TempFolder::Read("ab-app.frm"), "old");
    } else {
        EXPECT_EQ(folder.Names().size(), 1u);
    }
}

// One name after the other is tried, whatever holds each, literally and as the file system
// spells it.
TEST(FormFile, TheNextFreeNameOfTheStem) {
    struct Case {
        std::string abbreviation;
        std::vector<std::string> taken;  // older forms, and a folder last
        std::string form_in;             // as the reminder names it
        std::string on_disk;
    };
    const Case cases[] = {
        {"ab",
         {"AB-APP.FRM", "AB-AP2.FRM", "AB-AP3.FRM", "AB-AP4.FRM", "AB-AP5.FRM", "AB-AP6.FRM",
          "AB-AP7.FRM", "AB-AP8.FRM", "AB-AP9.FRM", "AB-A10.FRM"},
         "AB-A11.FRM",
         "AB-A11.FRM"},
        {"-", {"--APP.FRM", "--AP2.FRM"}, "--AP3.FRM", "--AP3.FRM"},
        {"\x82", {"é-APP.FRM"}, "\x82-AP2.FRM", "é-AP2.FRM"},
    };
    pc::SetFolderShared(true);
    for (const Case& c : cases) {
        FormFolder folder;
        ResetFormFileState();
        for (const std::string& name : c.taken) TempFolder::Write(name, "older");
        std::filesystem::remove(Utf8Path(c.taken.back()));
        std::filesystem::create_directory(Utf8Path(c.taken.back()));
        const std::string form = WriteForm(Artist, ui::BoundedString(c.abbreviation));
        EXPECT_EQ(KeptFormName().str(), c.form_in) << c.abbreviation;
        EXPECT_EQ(TempFolder::Read(c.on_disk), form) << c.abbreviation;
        for (const std::string& name : c.taken) {
            if (name != c.taken.back()) {
                EXPECT_EQ(TempFolder::Read(name), "older") << name;
            }
        }
        EXPECT_TRUE(std::filesystem::is_empty(Utf8Path(c.taken.back()))) << c.abbreviation;
        EXPECT_EQ(folder.Names().size(), c.taken.size() + 1) << c.abbreviation;
        ResetFormFileState();
    }
    pc::SetFolderShared(false);
}

// Callers with the same abbreviation, one after the other: as a door each keeps a form of its
// own, and each run's reminder names its file; a run alone replaces the older form.
TEST(FormFile, TheSameAbbreviationOneAfterTheOther) {
    for (const bool door : {false, true}) {
        FormFolder folder;
        ResetFormFileState();
        pc::SetFolderShared(door);
        CreateFormFile(Coder);
        WriteFormText("first\r\n");
        FinishFormFile("ab");
        EXPECT_EQ(KeptFormName().str(), "AB-APP.FRM");
        ResetFormFileState();
        CreateFormFile(Writer);
        WriteFormText("second\r\n");
        FinishFormFile("ab");
        pc::SetFolderShared(false);
        if (door) {
            EXPECT_EQ(KeptFormName().str(), "AB-AP2.FRM");
            EXPECT_EQ(folder.Names(), (Names{"AB-APP.FRM", "AB-AP2.FRM"}));
            EXPECT_NE(TempFolder::Read("AB-APP.FRM").find("first"), std::string::npos);
            EXPECT_NE(TempFolder::Read("AB-AP2.FRM").find("second"), std::string::npos);
        } else {
            EXPECT_EQ(KeptFormName().str(), "AB-APP.FRM");
            EXPECT_EQ(folder.Names(), Names{"AB-APP.FRM"});
            EXPECT_NE(TempFolder::Read("AB-APP.FRM").find("second"), std::string::npos);
        }
        ResetFormFileState();
    }
}

TEST(FormFile, NothingIsWrittenWithNoFormOpen) {
    FormFolder folder;
    ResetFormFileState();
    WriteFormText("stray\r\n");
    FinishFormFile("ab");
    EXPECT_EQ(folder.Names(), Names{});
    EXPECT_FALSE(FormKept);
    EXPECT_EQ(FormText(), "");
}

// No working name is free: the run goes on, says so and keeps the whole form in memory.
TEST(FormFile, FormThatCannotBeCreated) {
    FormFolder folder;
    ResetFormFileState();
    testing_support::TakeEveryWorkingName();
    TempFolder::Write("AB-APP.FRM", "old");
    const Names before = folder.Names();
    const std::string form = WriteForm(DistSite, "ab");

    EXPECT_TRUE(FormWriteFailed());
    EXPECT_EQ(folder.Names(), before);  // nothing renamed, nothing deleted
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "old");
    EXPECT_EQ(TempFolder::Read("QRB-999.FRM"), "");
    // The line names no file: each of those names is another's.
    EXPECT_EQ(FormFailureLine(),
              " \xFE Form not saved (Every working name is in use), your form is below.");
    // The whole form, printable: UTF-8 glyphs and plain line feeds.
    std::string expected;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (form.compare(i, 2, "\r\n") == 0) continue;  // its line feed comes next
        expected += form[i] == '\xC4' ? std::string("─") : std::string(1, form[i]);
    }
    EXPECT_EQ(FormText(), expected);
}

TEST(FormFile, FailureOfADiscardedFormIsNotReported) {
    FormFolder folder;
    ResetFormFileState();
    testing_support::TakeEveryWorkingName();
    WriteForm(Writer, "");
    EXPECT_FALSE(FormWriteFailed());
    EXPECT_FALSE(FormKept);
    EXPECT_EQ(folder.Names().size(), 999u);
}

TEST(FormFile, FailureLineFitsOneRow) {
    FormFolder folder;
    ResetFormFileState();
    testing_support::TakeEveryWorkingName();
    WriteForm(Writer, "ab");
    ASSERT_TRUE(FormWriteFailed());
    EXPECT_TRUE(FormFailureLine().starts_with(" \xFE "));
    EXPECT_LE(FormFailureLine().size(), 79u);
    ResetFormFileState();
    EXPECT_FALSE(FormWriteFailed());
}

// A run that ends before its form is finished (broken off, or its caller hung up) leaves what
// it wrote under its working name, and no later run takes that name.
TEST(FormFile, AFormLeftUnfinishedIsKept) {
    for (const bool door : {false, true}) {
        FormFolder folder;
        ResetFormFileState();
        pc::SetFolderShared(door);
        CreateFormFile(Writer);
        WriteFormText("    Handle.:   Silent Kite\r\n");
        ResetFormFileState();  // the end of the run
        const std::string left = TempFolder::Read("QRB-APP.FRM");
        CreateFormFile(Coder);
        EXPECT_EQ(TempFolder::Read("QRB-AP2.FRM"), kHead + "Apply form for: Coder \r\n");
        FinishFormFile("ab");
        EXPECT_EQ(KeptFormName().str(), "AB-APP.FRM");
        ResetFormFileState();
        WriteForm(Artist, "");
        pc::SetFolderShared(false);
        EXPECT_EQ(folder.Names(), (Names{"QRB-APP.FRM", "AB-APP.FRM"}));
        EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), left);
        EXPECT_TRUE(left.ends_with("Apply form for: Writer \r\n    Handle.:   Silent Kite\r\n"));
        ResetFormFileState();
    }
}

}  // namespace
