/*
 * Plugs closed standard descriptors with the null device, and writes buffers whole.
 */
#include "pc/process/standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "pc/process/system.h"

namespace pc::process {

void OccupyStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (system::DescriptorOpen(fd)) continue;
        const int null = open(system::kNullDevice, fd == 0 ? O_RDONLY : O_WRONLY);
        // Going upward, open's lowest free number is normally fd itself; closing it then would
        // undo the work.
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes also fails, since retrying it could loop forever.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace pc::process
