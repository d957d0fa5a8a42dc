/*
 * Tries an exclusive flock without waiting; errors other than EWOULDBLOCK count as held.
 */
#include "pc/file_hold.h"

#include <sys/file.h>

#include <cerrno>

namespace pc {

bool HoldByFileSystem(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

}  // namespace pc
