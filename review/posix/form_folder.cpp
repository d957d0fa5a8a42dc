/*
 * Opens and reads forms with POSIX calls, either one named path or each matching entry of a
 * folder. Both ways end in ReadOpenFile, which closes the descriptor and leaves the form or a
 * failure in the FormFile. Type and size are asked of the open descriptor, not of the path, so
 * they belong to the file that is then read.
 */
#include "review/form_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace review {

namespace {

std::string Reason(int error) {
#ifdef __GLIBC__
    return strerrordesc_np(error);  // the same words in every locale
#else
    return strerror(error);
#endif
}

// Reads the file open on `fd` (and closes it); false for an entry that is not a regular file.
bool ReadOpenFile(int fd, FormFile& file) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        file.failure = Reason(errno);
    } else if (!S_ISREG(st.st_mode)) {
        close(fd);
        file.failure = "not a regular file";
        // The folder reading drops the entry on false; ReadFormFile ignores the result and keeps
        // the failure for the user.
        return false;
    } else if (static_cast<std::size_t>(st.st_size) > kMostFormBytes) {
        file.failure = "too large for a form";
    } else {
        file.time = st.st_mtim;
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) file.failure = Reason(errno);
            if (n <= 0 || !TakeReadPiece(file, buffer, static_cast<std::size_t>(n))) break;
        }
    }
    close(fd);
    EndReading(file);
    return true;
}

}  // namespace

FormFile ReadFormFile(const std::string& path) {
    FormFile file;
    file.path = path;
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path is the
    // name.
    file.name = path.substr(path.find_last_of('/') + 1);
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before fstat could
    // refuse it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        file.failure = Reason(errno);
    else
        ReadOpenFile(fd, file);
    return file;
}

std::vector<FormFile> ReadFormFolder(const std::string& folder, std::string& failure) {
    std::vector<FormFile> files;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        failure = Reason(errno);
        return files;
    }
    failure.clear();
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!IsFormName(name)) continue;
        FormFile file;
        file.name = name;
        // The folders "in" and "in/" both give "in/A.FRM"; the current folder gives plain "A.FRM".
        file.path = folder == "." ? name : folder + (folder.ends_with('/') ? "" : "/") + name;
        const int fd =
            openat(dirfd(dir.get()), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ELOOP) continue;  // a symbolic link
        if (fd < 0)
            file.failure = Reason(errno);
        else if (!ReadOpenFile(fd, file))
            continue;
        files.push_back(std::move(file));
    }
    SortNewestFirst(files);
    return files;
}

}  // namespace review
