// The file pieces' POSIX side where only POSIX entries show it: links, pipes, modes and groups,
// held files, renameat2 and its fallback, meddling by another process. What both systems keep
// alike (new files, names, IDs across renames, holds, replacing, read-only files) is in
// file_rules_test.cpp, which runs on Windows too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include <filesystem>
#include <set>
#include <string>

#include "files/file_ops.h"
#include "pc/shared_folder.h"
#include "planted_entries.h"
#include "temp_folder.h"

using namespace files;
using testing_support::Neighbour;
using testing_support::Planted;
using testing_support::TempFolder;
using ui::BoundedString;
using Names = std::set<std::string>;

namespace {

// The identity of the entry of that name itself (none for a link, which is never opened).
FileId IdentityNamed(const char* name) {
    const int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const FileId identity = fd >= 0 ? IdOfOpenFile(fd) : FileId{};
    if (fd >= 0) close(fd);
    return identity;
}

TEST(FileOps, FileExistsForEveryKindOfEntryOfExactlyThatName) {
    TempFolder folder;
    TempFolder::Write("PLAIN.TXT", "x");
    TempFolder::Write(".HIDDEN", "x");
    TempFolder::Write("LOCKED.TXT", "x");
    chmod("LOCKED.TXT", 0444);
    TempFolder::Write("NOBODY.TXT", "x");
    chmod("NOBODY.TXT", 0);
    std::filesystem::create_directory("FOLDER");
    symlink("NOWHERE", "DANGLING");
    TempFolder::Write("A*", "x");  // a name DOS could never hold, literally on disk
    TempFolder::Write("AB-APP.FRM", "x");

    struct Case {
        const char* name;
        bool exists;
    };
    const Case cases[] = {
        {"PLAIN.TXT", true},
        {".HIDDEN", true},
        {"LOCKED.TXT", true},
        {"NOBODY.TXT", true},
        {"FOLDER", true},
        {"DANGLING", true},
        {"MISSING.TXT", false},
        {"", false},
        {"FOLDER/NOTHING", false},
        // Wildcards stand for themselves and are never found, whatever they would match.
        {"*", false},
        {"*.TXT", false},
        {"PLAIN.TX?", false},
        {"?LAIN.TXT", false},
        {"A*", false},
        {"AB-APP.FR*", false},
        // Letter case counts.
        {"ab-app.frm", false},
        {"Plain.txt", false},
        {"AB-APP.FRM", true},
        {"AB-APP.FRM ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << "'" << c.name << "'";
}

TEST(FileOps, RemoveFileTakesOnlyAFileItMayChange) {
    TempFolder folder;
    TempFolder::Write("GONE.TXT", "x");
    TempFolder::Write("LOCKED.TXT", "x");
    chmod("LOCKED.TXT", 0444);
    std::filesystem::create_directory("FOLDER");
    TempFolder::Write("*", "x");
    TempFolder::Write("KEEP.TXT", "x");

    for (const char* name :
         {"GONE.TXT", "LOCKED.TXT", "FOLDER", "MISSING.TXT", "", "*.TXT", "keep.txt"})
        RemoveFile(name);
    EXPECT_EQ(folder.Names(), (Names{"LOCKED.TXT", "FOLDER", "*", "KEEP.TXT"}));
}

TEST(FileOps, RenameFileNeverReplaces) {
    TempFolder folder;
    TempFolder::Write("QRB-APP.FRM", "new form");
    TempFolder::Write("AB-APP.FRM", "old form");
    std::filesystem::create_directory("CD-APP.FRM");

    RenameFile("QRB-APP.FRM", "AB-APP.FRM");  // a file of that name
    RenameFile("QRB-APP.FRM", "CD-APP.FRM");  // a directory of that name
    RenameFile("MISSING.FRM", "EF-APP.FRM");  // nothing to rename
    EXPECT_EQ(folder.Names(), (Names{"QRB-APP.FRM", "AB-APP.FRM", "CD-APP.FRM"}));
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "new form");
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "old form");
    EXPECT_TRUE(std::filesystem::is_empty("CD-APP.FRM"));

    RenameFile("QRB-APP.FRM", "ab-app.frm");  // another name, since case counts
    EXPECT_EQ(folder.Names(), (Names{"ab-app.frm", "AB-APP.FRM", "CD-APP.FRM"}));
    EXPECT_EQ(TempFolder::Read("ab-app.frm"), "new form");
}

#if defined(__x86_64__)
// Makes every later renameat2 of this process fail with `error`, as on a file system or kernel
// without the no-replace rename.
bool RefuseRenameat2(int error) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{sizeof filter / sizeof filter[0], filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Where the no-replace rename is missing, a hard link takes the new name or nothing.
TEST(FileOps, RenameFileWithoutTheNoReplaceRename) {
    for (const int error : {ENOSYS, EINVAL}) {
        TempFolder folder;
        TempFolder::Write("QRB-APP.FRM", "new form");
        TempFolder::Write("AB-APP.FRM", "old form");
        std::filesystem::create_directory("CD-APP.FRM");
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            if (!RefuseRenameat2(error)) _exit(2);
            // The refusal is in place (the C library reports a missing call as EINVAL).
            if (renameat2(AT_FDCWD, "QRB-APP.FRM", AT_FDCWD, "XY-APP.FRM", RENAME_NOREPLACE) == 0 ||
                (errno != error && errno != EINVAL))
                _exit(3);
            RenameFile("QRB-APP.FRM", "AB-APP.FRM");
            RenameFile("QRB-APP.FRM", "CD-APP.FRM");
            RenameFile("MISSING.FRM", "EF-APP.FRM");
            RenameFile("QRB-APP.FRM", "GH-APP.FRM");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no seccomp filters on this machine";
        ASSERT_EQ(WEXITSTATUS(status), 0) << "renameat2 was not refused";
        EXPECT_EQ(folder.Names(), (Names{"GH-APP.FRM", "AB-APP.FRM", "CD-APP.FRM"})) << error;
        EXPECT_EQ(TempFolder::Read("GH-APP.FRM"), "new form");
        EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "old form");
        EXPECT_TRUE(std::filesystem::is_empty("CD-APP.FRM"));
    }
}
#endif

// Whether another run could take its hold on the file of that name now.
bool Holdable(const char* name) {
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
}

// A new file or nothing: an entry of any kind under the name is left as it is and never
// written through.
TEST(FileOps, CreateNewFileTakesNoNameInUse) {
    for (const auto& planted : testing_support::kPlantedKinds) {
        TempFolder folder;
        const Neighbour neighbour;
        neighbour.Plant(planted.kind, "QRB-APP.FRM");
        errno = 0;
        EXPECT_EQ(CreateNewFile("QRB-APP.FRM"), -1) << planted.what;
        EXPECT_EQ(errno, EEXIST) << planted.what;
        EXPECT_TRUE(neighbour.Untouched(planted.kind, "QRB-APP.FRM")) << planted.what;
        EXPECT_EQ(folder.Names(), Names{"QRB-APP.FRM"}) << planted.what;
    }
    TempFolder folder;
    const int fd = CreateNewFile("\x90-APP.FRM");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "form", 4), 4);
    EXPECT_FALSE(Holdable("É-APP.FRM"));  // held by this run while it stays open
    close(fd);
    EXPECT_TRUE(Holdable("É-APP.FRM"));
    EXPECT_EQ(TempFolder::Read("É-APP.FRM"), "form");
    // A folder that refuses is told from a name in use.
    EXPECT_EQ(CreateNewFile("NO-FOLDER/AB-APP.FRM"), -1);
    EXPECT_EQ(errno, ENOENT);
}

// Only a plain older file that no other run holds is replaced; the file renamed is the new one.
TEST(FileOps, ReplaceOlderFileOnlyForAnOlderPlainFile) {
    for (const auto& planted : testing_support::kPlantedKinds) {
        const bool replaceable =
            planted.kind == Planted::kOlderForm || planted.kind == Planted::kHardLinkOut;
        TempFolder folder;
        const Neighbour neighbour;
        neighbour.Plant(planted.kind, "AB-APP.FRM");
        TempFolder::Write("QRB-APP.FRM", "new form");
        EXPECT_EQ(ReplaceOlderFile("QRB-APP.FRM", "AB-APP.FRM", IdentityNamed("QRB-APP.FRM")),
                  replaceable)
            << planted.what;
        if (replaceable) {
            EXPECT_EQ(folder.Names(), Names{"AB-APP.FRM"}) << planted.what;
            EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "new form") << planted.what;
        } else {
            EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "new form") << planted.what;
            EXPECT_TRUE(neighbour.Untouched(planted.kind, "AB-APP.FRM")) << planted.what;
        }
        EXPECT_TRUE(neighbour.OutsideUntouched()) << planted.what;
    }
    TempFolder folder;
    TempFolder::Write("QRB-APP.FRM", "new form");
    const FileId form = IdentityNamed("QRB-APP.FRM");
    EXPECT_FALSE(ReplaceOlderFile("QRB-APP.FRM", "AB-APP.FRM", form));  // nothing to replace
    TempFolder::Write("AB-APP.FRM", "another run's form");
    const int other_run = open("AB-APP.FRM", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(other_run, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(ReplaceOlderFile("QRB-APP.FRM", "AB-APP.FRM", form));
    close(other_run);
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "another run's form");
    EXPECT_EQ(folder.Names(), (Names{"QRB-APP.FRM", "AB-APP.FRM"}));
    // The file under the old name is another than the run's: it is not moved.
    EXPECT_FALSE(ReplaceOlderFile("QRB-APP.FRM", "AB-APP.FRM", IdentityNamed("AB-APP.FRM")));
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "new form");
}

// Removing and renaming the run's own file go by the file, not the name: where another entry
// has come under the name (a sysop's script moved the form away, another run took the name),
// it is left as it is; and the file is found under whatever name of the folder it has.
TEST(FileOps, TheRunsOwnFileIsToldByItselfNotByItsName) {
    enum class Swap { kNone, kMovedAway, kOtherFileAtTheName, kLinkAtTheName, kMovedOut };
    struct Case {
        Swap swap;
        const char* what;
        bool removed, renamed;
        Names after_remove;  // the folder after RemoveOwnFile("QRB-APP.FRM")
    };
    const Case cases[] = {
        {Swap::kNone, "as created", true, true, {}},
        {Swap::kMovedAway, "moved to MOVED.FRM", false, false, {"MOVED.FRM"}},
        {Swap::kOtherFileAtTheName,
         "moved away, another file at its name",
         false,
         false,
         {"MOVED.FRM", "QRB-APP.FRM"}},
        {Swap::kLinkAtTheName,
         "moved away, a link at its name",
         false,
         false,
         {"MOVED.FRM", "QRB-APP.FRM"}},
        {Swap::kMovedOut, "moved out of the folder", false, false, {"OUT"}},
    };
    for (const Case& c : cases) {
        for (const bool rename : {false, true}) {
            TempFolder folder;
            TempFolder::Write("QRB-APP.FRM", "the form");
            const FileId form = IdentityNamed("QRB-APP.FRM");
            std::filesystem::create_directory("OUT");
            if (c.swap != Swap::kNone) {
                std::filesystem::rename(
                    "QRB-APP.FRM", c.swap == Swap::kMovedOut ? "OUT/QRB-APP.FRM" : "MOVED.FRM");
                if (c.swap != Swap::kMovedOut) std::filesystem::remove("OUT");
            } else {
                std::filesystem::remove("OUT");
            }
            if (c.swap == Swap::kOtherFileAtTheName) TempFolder::Write("QRB-APP.FRM", "other");
            if (c.swap == Swap::kLinkAtTheName) symlink("MOVED.FRM", "QRB-APP.FRM");
            const Names before = folder.Names();
            if (!rename) {
                RemoveOwnFile("QRB-APP.FRM", form);
                EXPECT_EQ(folder.Names(), c.after_remove) << c.what;
            } else {
                EXPECT_EQ(RenameOwnFile("QRB-APP.FRM", "AB-APP.FRM", form), c.renamed) << c.what;
                if (c.renamed) {
                    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "the form") << c.what;
                } else {
                    EXPECT_EQ(folder.Names(), before) << c.what;
                }
            }
            if (c.swap == Swap::kOtherFileAtTheName) {
                EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "other") << c.what;
            }
            // Where the file is now.
            const auto found = NameHolding(form);
            const bool in_folder = c.swap != Swap::kMovedOut && (c.swap != Swap::kNone || rename);
            ASSERT_EQ(found.has_value(), in_folder) << c.what << rename;
            if (found) {
                EXPECT_EQ(found->str(), c.swap == Swap::kNone ? "AB-APP.FRM" : "MOVED.FRM")
                    << c.what;
            }
        }
    }
    // A new name that is taken is never replaced.
    TempFolder folder;
    TempFolder::Write("QRB-APP.FRM", "the form");
    TempFolder::Write("AB-APP.FRM", "older");
    EXPECT_FALSE(RenameOwnFile("QRB-APP.FRM", "AB-APP.FRM", IdentityNamed("QRB-APP.FRM")));
    EXPECT_EQ(TempFolder::Read("AB-APP.FRM"), "older");
    EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "the form");
}

// A new file only its owner may open, so no other user can take its hold and spend its name; in
// a folder that is set-group-ID its group may read it.
TEST(FileOps, NewFilesAreTheOwnersOrTheFoldersGroups) {
    const mode_t umask_before = umask(022);
    for (const bool group_shared : {false, true}) {
        TempFolder folder;
        if (group_shared) {
            ASSERT_EQ(chmod(".", 02775), 0);
        }
        const int fd = CreateNewFile("QRB-APP.FRM");
        ASSERT_GE(fd, 0);
        close(fd);
        struct stat st;
        ASSERT_EQ(stat("QRB-APP.FRM", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, group_shared ? 0640u : 0600u);
    }
    umask(umask_before);
}

// A new file that someone else got hold of, or linked to, before the run could take its hold
// is given up, and its name removed with it: no empty file stays, no name is spent.
TEST(FileOps, ANameGivenUpIsRemovedWhileItIsTheRunsOwnNewFile) {
    enum class Meddling { kHoldTaken, kLinkMade, kHoldTakenAndNameTaken };
    for (const Meddling meddling :
         {Meddling::kHoldTaken, Meddling::kLinkMade, Meddling::kHoldTakenAndNameTaken}) {
        TempFolder folder;
        static Meddling now;
        now = meddling;
        // What another user's process does between the file's creation and the run's hold.
        pc::SetHoldTaker([](int fd) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            if (now == Meddling::kLinkMade) {
                EXPECT_EQ(linkat(AT_FDCWD, self.c_str(), AT_FDCWD, "LINK", AT_SYMLINK_FOLLOW), 0);
                return true;
            }
            if (now == Meddling::kHoldTakenAndNameTaken) {
                std::filesystem::rename("QRB-APP.FRM", "MOVED");
                TempFolder::Write("QRB-APP.FRM", "another's");
            }
            return false;
        });
        errno = 0;
        EXPECT_EQ(CreateNewFile("QRB-APP.FRM"), -1);
        EXPECT_EQ(errno, EEXIST);
        pc::SetHoldTaker(nullptr);
        switch (meddling) {
            case Meddling::kHoldTaken:
                EXPECT_EQ(folder.Names(), Names{});
                break;
            case Meddling::kLinkMade:
                EXPECT_EQ(folder.Names(), Names{"LINK"});
                break;
            case Meddling::kHoldTakenAndNameTaken:
                EXPECT_EQ(folder.Names(), (Names{"MOVED", "QRB-APP.FRM"}));
                EXPECT_EQ(TempFolder::Read("QRB-APP.FRM"), "another's");
                break;
        }
    }
}

}  // namespace
