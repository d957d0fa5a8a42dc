/*
 * Writes 16-bit stereo samples as a PCM WAV file. Begin puts out the whole header from a frame
 * count known beforehand, Take appends the samples, and Close says whether all of it was written.
 * The header is not revised later, so Begin must come first and its count must match what Take
 * receives.
 */
#include "wav_file.h"

#include <algorithm>
#include <vector>

namespace hscrender {

namespace {
constexpr int kChannels = 2;

// Lowest byte first, as WAV wants it, whatever the machine's own order.
void Put32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
void Put16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

WavFile::WavFile(const std::string& path, int sample_rate)
    : file_(path, std::ios::binary), sample_rate_(sample_rate) {}

void WavFile::Begin(std::int64_t frames) {
    // A frame is two samples of two bytes: 44100 frames make 176400 bytes.
    const auto data_bytes = static_cast<std::uint32_t>(frames * kChannels * 2);
    const auto block = static_cast<std::uint16_t>(kChannels * 2);
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    Put32(out, 36 + data_bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);  // the format chunk's size
    Put16(out, 1);   // PCM
    Put16(out, kChannels);
    Put32(out, static_cast<std::uint32_t>(sample_rate_));
    Put32(out, static_cast<std::uint32_t>(sample_rate_) * block);
    Put16(out, block);
    Put16(out, 16);  // bits a sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, data_bytes);
    file_.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void WavFile::Take(std::span<const std::int16_t> stereo) {
    std::vector<char> out;
    out.reserve(stereo.size() * 2);
    for (std::int16_t s : stereo) {
        Put16(out, static_cast<std::uint16_t>(s));
        // The negation is done in int, so -32768 gives 32768 without overflow.
        peak_ = std::max(peak_, s < 0 ? -s : +s);
    }
    file_.write(out.data(), static_cast<std::streamsize>(out.size()));
}

bool WavFile::Close() {
    // Closing flushes what is still buffered, so a failure there is caught too; earlier errors
    // have stayed in the stream's state.
    file_.close();
    return static_cast<bool>(file_);
}

}  // namespace hscrender
