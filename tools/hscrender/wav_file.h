#pragma once
// 16-bit PCM WAV files, written as the samples are made.
#include <cstdint>
#include <fstream>
#include <span>
#include <string>

#include "music/song_render.h"

namespace hscrender {

// A stereo WAV file with the 44-byte RIFF header, its length given before the samples come.
class WavFile : public music::SampleSink {
  public:
    WavFile(const std::string& path, int sample_rate);

    void Begin(std::int64_t frames) override;
    void Take(std::span<const std::int16_t> stereo) override;

    // Every byte written and the file closed; false when it could not be.
    bool Close();
    // The loudest sample written.
    int peak() const { return peak_; }

  private:
    std::ofstream file_;
    int sample_rate_;
    int peak_ = 0;
};

}  // namespace hscrender
