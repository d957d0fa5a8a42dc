#include "pc/file_hold.h"

namespace pc {

// A run's files are opened with a sharing mode that lets no other run write them, for as long as
// a handle stays open (files/windows/): the hold is taken with the open, which another run's
// open for writing fails against.
bool HoldByFileSystem(int) {
    return true;
}

}  // namespace pc
