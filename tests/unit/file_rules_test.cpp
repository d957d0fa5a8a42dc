// The file rules as both systems keep them, with nothing but the standard library around them:
// these run on Linux and, cross-built, on Windows (under wine), in a folder of accented letters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "files/file_ops.h"
#include "temp_folder.h"

using namespace files;
using testing_support::TempFolder;
using ui::BoundedString;
using Names = std::set<std::string>;
namespace fs = std::filesystem;

namespace {

// The folder's names as UTF-8, whatever the system's own encoding of names.
Names NamesIn(const fs::path& folder) {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        names.insert(std::string(name.begin(), name.end()));
    }
    return names;
}

// A folder named in accented letters, made the current one.
class FileRules : public testing::Test {
  protected:
    void SetUp() override {
        const std::string name = "Formulaire d\xC3\xA9pos\xC3\xA9";
        folder_ = temp_.path() / fs::path(std::u8string(name.begin(), name.end()));
        fs::create_directory(folder_);
        fs::current_path(folder_);
    }
    void TearDown() override { fs::current_path(temp_.path()); }
    Names Entries() const { return NamesIn(folder_); }

    TempFolder temp_;
    fs::path folder_;
};

int WriteText(int fd, const std::string& text) {
    return static_cast<int>(write(fd, text.data(), static_cast<unsigned>(text.size())));
}

TEST_F(FileRules, ANewFileIsNewAndItsNameUtf8) {
    const int fd = CreateNewFile("\x90\x81-APP.FRM");  // "Éü" in code page 437
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteText(fd, "form"), 4);
    EXPECT_EQ(Entries(), (Names{"\xC3\x89\xC3\xBC-APP.FRM"}));
    // A name in use, held or not, and a folder of that name are never taken.
    errno = 0;
    EXPECT_EQ(CreateNewFile("\x90\x81-APP.FRM"), -1);
    EXPECT_EQ(errno, EEXIST);
    close(fd);
    EXPECT_EQ(CreateNewFile("\x90\x81-APP.FRM"), -1);
    EXPECT_EQ(errno, EEXIST);
    fs::create_directory("QRB-APP.FRM");
    EXPECT_EQ(CreateNewFile("QRB-APP.FRM"), -1);
    EXPECT_EQ(errno, EEXIST);
    // A folder that is not there is told from a name in use.
    EXPECT_EQ(CreateNewFile("NO-FOLDER/AB-APP.FRM"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(TempFolder::Read("\xC3\x89\xC3\xBC-APP.FRM"), "form");
}

TEST_F(FileRules, TheRunKnowsItsFileByItselfAcrossARename) {
    const int fd = CreateNewFile("QRB-APP.FRM");
    ASSERT_GE(fd, 0);
    const FileId id = IdOfOpenFile(fd);
    EXPECT_NE(id, FileId{});
    EXPECT_EQ(IdOfEntry("QRB-APP.FRM"), id);
    TempFolder::Write("AB-APP.FRM", "another");
    EXPECT_NE(IdOfEntry("AB-APP.FRM"), id);
    EXPECT_EQ(IdOfEntry("XY-APP.FRM"), std::nullopt);
    // Renamed while the run holds it open, onto a free name only.
    RenameFile("QRB-APP.FRM", "AB-APP.FRM");
    EXPECT_EQ(IdOfEntry("QRB-APP.FRM"), id);
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "another");
    RenameFile("QRB-APP.FRM", "\x82-APP.FRM");  // "é"
    EXPECT_EQ(IdOfEntry("\x82-APP.FRM"), id);
    EXPECT_EQ(WhatHolds("\x82-APP.FRM", id), Holder::kTheFile);
    EXPECT_EQ(WhatHolds("AB-APP.FRM", id), Holder::kAnotherEntry);
    EXPECT_EQ(WhatHolds("QRB-APP.FRM", id), Holder::kNothing);
    EXPECT_EQ(Entries(), (Names{"AB-APP.FRM", "\xC3\xA9-APP.FRM"}));
    close(fd);
}

TEST_F(FileRules, AnOlderFileIsReplacedOnlyWhenNoRunHoldsIt) {
    const int mine = CreateNewFile("QRB-APP.FRM");
    ASSERT_GE(mine, 0);
    EXPECT_EQ(WriteText(mine, "new form"), 8);
    const FileId id = IdOfOpenFile(mine);
    close(mine);
    // Another run's file, still open: held.
    const int theirs = CreateNewFile("AB-APP.FRM");
    ASSERT_GE(theirs, 0);
    EXPECT_EQ(WriteText(theirs, "their form"), 10);
    EXPECT_FALSE(ReplaceOlderFile("QRB-APP.FRM", "AB-APP.FRM", id));
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "new form");
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "their form");
    close(theirs);
    // Given up (an older form of an earlier run): replaced by this run's file.
    EXPECT_TRUE(ReplaceOlderFile("QRB-APP.FRM", "AB-APP.FRM", id));
    EXPECT_EQ(Entries(), (Names{"AB-APP.FRM"}));
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "new form");
    // Neither a read-only file nor a folder, nor anything when the file is not the run's.
    TempFolder::Write("QRB-APP.FRM", "newer");
    const FileId newer = *IdOfEntry("QRB-APP.FRM");
    fs::permissions("AB-APP.FRM",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(ReplaceOlderFile("QRB-APP.FRM", "AB-APP.FRM", newer));
    fs::create_directory("CD-APP.FRM");
    EXPECT_FALSE(ReplaceOlderFile("QRB-APP.FRM", "CD-APP.FRM", newer));
    EXPECT_FALSE(ReplaceOlderFile("QRB-APP.FRM", "EF-APP.FRM", id));
    EXPECT_EQ(Entries(), (Names{"AB-APP.FRM", "CD-APP.FRM", "QRB-APP.FRM"}));
    fs::permissions("AB-APP.FRM", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FileRules, RemoveLeavesReadOnlyFilesAndFolders) {
    TempFolder::Write("AB-APP.FRM", "kept");
    TempFolder::Write("QRB-APP.FRM", "gone");
    fs::permissions("AB-APP.FRM",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory("CD-APP.FRM");
    for (const char* name : {"AB-APP.FRM", "QRB-APP.FRM", "CD-APP.FRM", "XY-APP.FRM"})
        RemoveFile(name);
    EXPECT_EQ(Entries(), (Names{"AB-APP.FRM", "CD-APP.FRM"}));
    EXPECT_TRUE(FileExists("CD-APP.FRM"));
    EXPECT_FALSE(FileExists("QRB-APP.FRM"));
    EXPECT_FALSE(FileExists("*-APP.FRM"));
    fs::permissions("AB-APP.FRM", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FileRules, NamesAreCutAt79Characters) {
    const std::string kept(79, 'A');
    const std::string longer = kept + "BEYOND";
    TempFolder::Write(kept, "x");

    EXPECT_TRUE(FileExists(BoundedString(longer)));
    EXPECT_FALSE(FileExists(BoundedString(std::string(78, 'A') + "?")));
    RenameFile(BoundedString(longer), BoundedString(std::string(79, 'B') + "C"));
    EXPECT_EQ(Entries(), (Names{std::string(79, 'B')}));
    RemoveFile(BoundedString(std::string(79, 'B') + "CD"));
    EXPECT_EQ(Entries(), Names{});
}

TEST_F(FileRules, NamesReachTheFileSystemAsUtf8) {
    TempFolder::Write("QRB-APP.FRM", "form");
    // 90h is É and 81h is ü in code page 437.
    RenameFile("QRB-APP.FRM", "\x90\x81-APP.FRM");
    EXPECT_EQ(Entries(), (Names{"\xC3\x89\xC3\xBC-APP.FRM"}));
    EXPECT_TRUE(FileExists("\x90\x81-APP.FRM"));
    // Those bytes are other glyphs in code page 437.
    EXPECT_FALSE(FileExists("\xC3\x89\xC3\xBC-APP.FRM"));
    RemoveFile("\x90\x81-APP.FRM");
    EXPECT_EQ(Entries(), Names{});
}

TEST_F(FileRules, AZeroByteEndsTheName) {
    TempFolder::Write("AB", "x");
    EXPECT_TRUE(FileExists(BoundedString(std::string_view("AB\0CD", 5))));
    RemoveFile(BoundedString(std::string_view("AB\0CD", 5)));
    EXPECT_EQ(Entries(), Names{});
}

}  // namespace
