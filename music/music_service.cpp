#include "music/music.h"
// Placeholder until the music service is built.
namespace music {
void MusicStart(std::span<const std::uint8_t>) {}
void MusicSetTickRoutine(bool, void (*)()) {}
void MusicFade() {}
void MusicStop() {}
}  // namespace music
