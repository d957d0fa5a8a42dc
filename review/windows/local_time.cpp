/*
 * Breaks a moment into local time; localtime_s here takes the destination first.
 */
#include "review/local_time.h"

namespace review {

bool LocalTime(time_t moment, tm& local) {
    return localtime_s(&local, &moment) == 0;
}

}  // namespace review
