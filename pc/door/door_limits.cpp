/*
 * Turns the command line's IDLE= arguments into one time limit and words the notices for a run
 * ended by a limit. A value that does not parse strictly comes back as a problem text for the
 * caller to report.
 */
#include "pc/door/door_limits.h"

#include <string_view>

namespace pc::door {
namespace {

constexpr Time kMinute = Millis(60 * 1000);
// A day: more than any board gives a caller.
constexpr int kMostMinutes = 24 * 60;

bool StartsWithIdle(std::string_view argument) {
    constexpr std::string_view kName = "IDLE=";
    if (argument.size() < kName.size()) return false;
    for (std::size_t i = 0; i < kName.size(); ++i) {
        const char c = argument[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != kName[i]) return false;
    }
    return true;
}

// Minutes as digits with an optional fraction, in nanoseconds; -1 for anything else.
Time Minutes(std::string_view text) {
    // "0.25" leaves fraction 25 and scale 100, so 25 * 60 s / 100 gives 15 s.
    Time whole = 0, fraction = 0, scale = 1;
    bool digits = false, point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                // Beyond a millionth of a minute nothing counts.
                if (scale < 1'000'000) {
                    fraction = fraction * 10 + (c - '0');
                    scale *= 10;
                }
            } else if ((whole = whole * 10 + (c - '0')) > kMostMinutes) {
                return -1;
            }
        } else {
            return -1;
        }
    }
    // Refuses an empty value and a lone point; "5." and ".5" both pass.
    if (!digits) return -1;
    const Time limit = whole * kMinute + fraction * kMinute / scale;
    // The digit check lets 1440.5 through, as its whole part is just at the cap; the sum is
    // refused here.
    return limit <= kMostMinutes * kMinute ? limit : -1;
}

}  // namespace

IdleLimitArgument IdleLimitFrom(const std::vector<std::string>& arguments) {
    IdleLimitArgument result;
    for (const std::string& argument : arguments) {
        if (!StartsWithIdle(argument)) continue;
        const Time limit = Minutes(std::string_view(argument).substr(5));
        result.given = true;
        if (limit < 0) {
            result.problem = "The idle limit " + argument +
                             " is no number of minutes (IDLE=15, IDLE=0.5; IDLE=0 for none).";
            return result;
        }
        // With several valid arguments the last one wins; the first bad one ends the scan.
        result.limit = limit;
    }
    return result;
}

std::string IdleNotice(Time limit) {
    const Time seconds = limit / Millis(1000);
    // Only whole minutes are told in minutes: 120 s reads "2 minutes", 90 s "90 seconds".
    const std::string wait =
        seconds % 60 == 0 && seconds >= 60
            ? std::to_string(seconds / 60) + (seconds == 60 ? " minute" : " minutes")
            : std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    return "No key for " + wait + ": the door ends here. Every answer you confirmed is kept.";
}

std::string TimeUpNotice() {
    return "Your time is up: the door ends here. Every answer you confirmed is kept.";
}

}  // namespace pc::door
