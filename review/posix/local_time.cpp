/*
 * Uses localtime_r, which fills the caller's tm, not a shared one.
 */
#include "review/local_time.h"

namespace review {

bool LocalTime(time_t moment, tm& local) {
    return localtime_r(&moment, &local) != nullptr;
}

}  // namespace review
