#pragma once
// 16-bit PCM WAV files.
#include <cstdint>
#include <span>
#include <string>

namespace hscrender {

// Writes interleaved samples with the 44-byte RIFF header; false when the file cannot be
// written.
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int channels,
              int sample_rate);

}  // namespace hscrender
