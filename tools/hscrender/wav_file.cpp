/*
 * Builds a complete WAV file in memory, header first and samples after it, then writes it in one
 * call. Put16 and Put32 emit the low byte first, as the format demands, whatever the byte order of
 * the host.
 */
#include "wav_file.h"

#include <fstream>
#include <vector>

namespace hscrender {

namespace {
void Put32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
void Put16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int channels,
              int sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    // Bytes in one sample of all channels together: 4 for stereo. Times the sample rate it gives
    // the header's bytes per second.
    const auto block = static_cast<std::uint16_t>(channels * 2);
    std::vector<char> out;
    out.reserve(44 + data_bytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes.
    Put32(out, 36 + data_bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);  // the format chunk's size
    Put16(out, 1);   // PCM
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sample_rate));
    Put32(out, static_cast<std::uint32_t>(sample_rate) * block);
    Put16(out, block);
    Put16(out, 16);  // bits a sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, data_bytes);
    for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

}  // namespace hscrender
