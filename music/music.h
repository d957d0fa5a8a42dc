#pragma once
// The background music service: one HSC module played on the FM chip from the timer tick.
// The flow's calls and the tick may come from different threads; each call is whole.
#include <cstdint>
#include <mutex>
#include <span>

namespace music {

void MusicStart(std::span<const std::uint8_t> module);
// While enabled, the routine runs on each tick after the music's work, on the tick's thread and
// within the service's lock (so it may call the service itself).
void MusicSetTickRoutine(bool enable, void (*routine)());
void MusicFade();
// Safe at any time; once it returns, no tick work follows until the next MusicStart.
void MusicStop();

// The PC's timer tick, 18.2065 times a second: called by the host (the audio callback, or
// virtual time on the headless host). Does nothing while no song plays.
void MusicTimerTick();

// Held by every call above and by whoever else drives the card's ports.
std::recursive_mutex& MusicLock();

}  // namespace music
