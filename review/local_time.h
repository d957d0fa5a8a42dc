#pragma once
// The local time of a moment, as each system gives it (posix/ or windows/, chosen by the build).
#include <time.h>

namespace review {

// False when the moment has no local time.
bool LocalTime(time_t moment, tm& local);

}  // namespace review
