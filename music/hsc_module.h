#pragma once
// The HSC-Tracker module as it lies in memory. It has no header: 1587 + 1152 x P bytes.
//
//   offset 0      instrument table: 128 records of 12 bytes
//   offset 600h   order list: positions 0-50, one byte each
//                   00h-7Fh pattern number; FFh end (back to 0); 80h+n continue at n (n >= 49: 0)
//   offset 633h   patterns: 64 rows x 9 channels x (note, effect), pattern p at 633h + 480h x p
//
//   instrument record (register offsets of the channel's carrier k, modulator m):
//     0 20h+k  1 20h+m  2 40h+k  3 40h+m  4 60h+k  5 60h+m  6 80h+k  7 80h+m
//     8 C0h+ch  9 E0h+k  10 E0h+m  11 high nibble: detune of the F-number's low byte
//
// A view reads every byte through Byte(), which gives 0 past the module's end, so a short or
// broken module reads as one padded with empty cells and never beyond its bytes.
#include <cstdint>
#include <span>

namespace music {

struct HscModule {
    static constexpr int kInstruments = 128;
    static constexpr int kInstrumentBytes = 12;
    static constexpr int kOrderOffset = 0x600;
    static constexpr int kPositions = 51;
    static constexpr int kPatternOffset = 0x633;
    static constexpr int kRows = 64;
    static constexpr int kChannels = 9;
    static constexpr int kPatternBytes = kRows * kChannels * 2;

    // Order-list values.
    static constexpr std::uint8_t kEndOfSong = 0xFF;
    static constexpr std::uint8_t kJumpBase = 0x80;
    static constexpr int kLastJumpTarget = 48;  // a jump past it means position 0

    // Note values.
    static constexpr std::uint8_t kNoNote = 0x00;
    static constexpr std::uint8_t kLastNote = 0x60;
    static constexpr std::uint8_t kKeyOff = 0x7F;
    static constexpr std::uint8_t kInstrumentChange = 0x80;

    // Instrument record fields.
    enum Field {
        kCarrierMult,
        kModulatorMult,
        kCarrierLevel,
        kModulatorLevel,
        kCarrierAttack,
        kModulatorAttack,
        kCarrierSustain,
        kModulatorSustain,
        kFeedbackConnection,
        kCarrierWaveform,
        kModulatorWaveform,
        kDetune,
    };

    std::span<const std::uint8_t> bytes;

    std::uint8_t Byte(std::size_t offset) const {
        return offset < bytes.size() ? bytes[offset] : 0;
    }
    std::uint8_t Instrument(int instrument, Field field) const {
        return Byte(static_cast<std::size_t>(instrument) * kInstrumentBytes + field);
    }
    int Detune(int instrument) const { return Instrument(instrument, kDetune) >> 4; }
    std::uint8_t Order(int position) const { return Byte(kOrderOffset + position); }

    struct Cell {
        std::uint8_t note, effect;
    };
    Cell At(int pattern, int row, int channel) const {
        const std::size_t offset = kPatternOffset +
                                   static_cast<std::size_t>(pattern) * kPatternBytes +
                                   static_cast<std::size_t>(row) * kChannels * 2 + channel * 2;
        return {Byte(offset), Byte(offset + 1)};
    }
};

}  // namespace music
