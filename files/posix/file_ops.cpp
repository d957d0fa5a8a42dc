#include "files/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/shared_folder.h"

namespace files {

void RemoveFile(const ui::BoundedString& name) {
    const std::string path = FileSystemName(name);
    struct stat st;
    if (fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return;
    unlink(path.c_str());
}

void RenameFile(const ui::BoundedString& old_name, const ui::BoundedString& new_name) {
    const std::string from = FileSystemName(old_name), to = FileSystemName(new_name);
#ifdef __EMSCRIPTEN__
    // The browser's file system has neither the no-replace rename nor hard links. The new name
    // is taken as a working file is, created new and held (which the page's other tabs see), and
    // only then is the file renamed over that empty file of its own.
    const int fd = CreateNewFile(new_name);
    if (fd < 0) return;
    close(fd);
    if (rename(from.c_str(), to.c_str()) != 0) unlink(to.c_str());
#else
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    // A file system without the no-replace rename: a hard link fails on any existing name, so
    // the new name is taken atomically or not at all. Where links are refused too, the file
    // keeps its old name.
    if (errno != EINVAL && errno != ENOSYS) return;
    if (link(from.c_str(), to.c_str()) != 0) return;
    // The old name goes only while it is still a name of the file linked, not another entry
    // that came under it in the meantime.
    if (IdOfEntry(old_name) == IdOfEntry(new_name)) unlink(from.c_str());
#endif
}

bool FileExists(const ui::BoundedString& name) {
    const std::string path = FileSystemName(name);
    if (path.find_first_of("*?") != std::string::npos) return false;
    struct stat st;
    return fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

namespace {

// Only the owner may open a new file; in a folder that is set-group-ID (its files take its
// group, as where a board shares a folder with its group) the group may read it too.
mode_t NewFileMode() {
    struct stat folder;
    const bool group_shared = stat(".", &folder) == 0 && (folder.st_mode & S_ISGID) != 0;
    return group_shared ? 0640 : 0600;
}

}  // namespace

int CreateNewFile(const ui::BoundedString& name) {
    const std::string path = FileSystemName(name);
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NewFileMode());
    if (fd < 0) return -1;
    // A file made new has one name and no other run's hold: a hold taken on it in the meantime,
    // or a link made to it, means someone else has it. The links are counted once the hold is
    // taken, so that none made before it goes unseen.
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pc::TakeHold(fd) && fstat(fd, &st) == 0 &&
        st.st_nlink == 1)
        return fd;
    // The name is given up; while it still holds the run's own new file, no one else's, it is
    // removed, so that no empty file is left and the name can be used again.
    RemoveOwnFile(name, IdOfOpenFile(fd));
    close(fd);
    errno = EEXIST;
    return -1;
}

bool ReplaceOlderFile(const ui::BoundedString& old_name, const ui::BoundedString& new_name,
                      FileId file) {
    const std::string from = FileSystemName(old_name), to = FileSystemName(new_name);
    const auto plain_and_writable = [](const struct stat& st) {
        return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) != 0;
    };
    // Looked at before it is opened, so that no device or pipe of that name is ever opened.
    struct stat named;
    if (fstatat(AT_FDCWD, to.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !plain_and_writable(named))
        return false;
    const int fd = open(to.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // With the older file held, no other run can put its own file under the name before the
    // rename: the name still being that file's, and the old name the run's own file, are
    // checked after the hold is taken.
    struct stat held;
    const bool renamed = fstat(fd, &held) == 0 && plain_and_writable(held) && pc::TakeHold(fd) &&
                         WhatHolds(new_name, IdOfOpenFile(fd)) == Holder::kTheFile &&
                         WhatHolds(old_name, file) == Holder::kTheFile &&
                         rename(from.c_str(), to.c_str()) == 0;
    close(fd);
    return renamed && WhatHolds(new_name, file) == Holder::kTheFile;
}

FileId IdOfOpenFile(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileId> IdOfEntry(const ui::BoundedString& name) {
    struct stat st;
    if (fstatat(AT_FDCWD, FileSystemName(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool SyncFile(int fd) {
    // EINVAL: a file that cannot be synchronised, such as a pipe, has nothing to lose.
    return fsync(fd) == 0 || errno == EINVAL;
}

int KeepOpen(int fd) {
    return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

}  // namespace files
