#include "pc/shared_folder.h"

#include <sys/file.h>

#include <cerrno>

namespace pc {
namespace {
bool shared_folder = false;
}

void SetFolderShared(bool shared) {
    shared_folder = shared;
}

bool FolderShared() {
    return shared_folder;
}

bool TakeHold(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace pc
