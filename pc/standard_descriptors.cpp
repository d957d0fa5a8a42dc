/*
 * Makes sure descriptors 0 to 2 are open, filling gaps with /dev/null from the lowest number up.
 */
#include "pc/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace pc {

void OccupyStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

}  // namespace pc
