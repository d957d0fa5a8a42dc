/*
 * Keeps the host's two process-wide settings; TakeHold asks the host's taker when one is set,
 * otherwise the file system's lock.
 */
#include "pc/shared_folder.h"

#include "pc/file_hold.h"

namespace pc {
namespace {
bool shared_folder = false;
bool (*hold_taker)(int fd) = nullptr;
}  // namespace

void SetFolderShared(bool shared) {
    shared_folder = shared;
}

bool FolderShared() {
    return shared_folder;
}

void SetHoldTaker(bool (*take_hold)(int fd)) {
    hold_taker = take_hold;
}

bool TakeHold(int fd) {
    if (hold_taker) return hold_taker(fd);
    return HoldByFileSystem(fd);
}

}  // namespace pc
