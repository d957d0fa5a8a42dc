#pragma once
// Time on the stand-in PC. Everything counts in nanoseconds from the moment the machine was
// switched on; the two hardware clocks the program relies on are derived from it exactly.
#include <chrono>
#include <cstdint>

namespace pc {

using Time = std::int64_t;  // nanoseconds since power-on

constexpr Time kNanosPerMilli = 1'000'000;
constexpr Time Millis(std::int64_t ms) {
    return ms * kNanosPerMilli;
}

// VGA 80x25 text: a 28.322 MHz dot clock, 900 dots a line, 449 lines a frame: 70.087 Hz.
constexpr std::int64_t kDotClockHz = 28'322'000;
constexpr std::int64_t kDotsPerFrame = 900 * 449;

// Start of retrace number k; retrace 0 starts at power-on.
constexpr Time RetraceStart(std::int64_t k) {
    return static_cast<Time>(static_cast<__int128>(k) * kDotsPerFrame * 1'000'000'000 /
                             kDotClockHz);
}
// Number of the last retrace that started at or before t.
constexpr std::int64_t RetraceIndexAt(Time t) {
    auto k = static_cast<std::int64_t>(static_cast<__int128>(t) * kDotClockHz /
                                       (kDotsPerFrame * 1'000'000'000LL));
    while (RetraceStart(k + 1) <= t) ++k;
    while (k > 0 && RetraceStart(k) > t) --k;
    return k;
}
// The first retrace start strictly after t: a wait made during a retrace, or right at its start,
// lets that one go by.
constexpr Time NextRetraceAfter(Time t) {
    return RetraceStart(RetraceIndexAt(t) + 1);
}

// The PC timer tick: 1193182 Hz / 65536 = 18.2065 Hz.
constexpr std::int64_t kPitHz = 1'193'182;
constexpr std::int64_t kPitCountsPerTick = 65'536;
constexpr Time TimerTickStart(std::int64_t k) {
    return static_cast<Time>(static_cast<__int128>(k) * kPitCountsPerTick * 1'000'000'000 / kPitHz);
}

// The hosts' real time: a steady clock, in nanoseconds from an arbitrary start.
inline std::int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace pc
