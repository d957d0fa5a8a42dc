#pragma once
// The background music service: one HSC module played on the FM chip from the timer tick.
#include <cstdint>
#include <span>

namespace music {

void MusicStart(std::span<const std::uint8_t> module);
void MusicSetTickRoutine(bool enable, void (*routine)());
void MusicFade();
void MusicStop();

}  // namespace music
