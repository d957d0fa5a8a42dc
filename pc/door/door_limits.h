#pragma once
// How long a door stays with a caller who does nothing. A board may miss a hang-up and keep the
// line open, and its own time for the caller runs out: in either case the run ends by itself,
// every confirmed answer kept, as at a hang-up.
#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"

namespace pc::door {

// A caller without a key for this long is taken for gone.
inline constexpr Time kDefaultIdleLimit = Millis(15 * 60 * 1000);

// The sysop's idle limit from the door's command line: IDLE=<minutes> in any case, a fraction
// of a minute allowed (IDLE=0.5), 0 for none.
struct IdleLimitArgument {
    bool given = false;
    Time limit = kDefaultIdleLimit;  // 0: none
    std::string problem;             // one line, for a value that is no number of minutes
};
IdleLimitArgument IdleLimitFrom(const std::vector<std::string>& arguments);

// What the caller reads when the door ends for either limit; `limit` says how long the door
// waited for a key.
std::string IdleNotice(Time limit);
std::string TimeUpNotice();

}  // namespace pc::door
