#pragma once
// The HSC module player: moves a module on by one timer tick at a time and writes what the
// chip has to do. It knows nothing of ports, threads or time; the music service drives it.
#include <bitset>
#include <cstdint>
#include <span>

#include "music/hsc_module.h"

namespace music {

// Where the player's register writes go.
class OplWriter {
  public:
    virtual ~OplWriter() = default;
    virtual void Write(std::uint8_t reg, std::uint8_t value) = 0;
};

class HscPlayer {
  public:
    static constexpr int kStartSpeed = 2;
    static constexpr int kFadeTicks = 63;

    explicit HscPlayer(OplWriter& out) : out_(out) {}

    // Resets the chip, loads instrument c into channel c and puts play at position 0, row 0,
    // speed 2, without fade. The module must stay alive while it plays.
    void Start(std::span<const std::uint8_t> module);
    // One timer tick. The first tick after Start plays row 0.
    void Tick();
    // From the next tick on, each channel loses a 63rd of its loudness a tick.
    void Fade() { fading_ = true; }
    // Keys every channel off at the quietest level and the fastest release.
    void Silence();

    int position() const { return position_; }
    int row() const { return row_; }
    int speed() const { return speed_; }
    int fade_step() const { return fade_step_; }
    // How many times play has come back to a position it had already played: the passes of
    // the song completed so far.
    int passes() const { return passes_; }
    // Ticks until the next row plays (1: on the next tick).
    int ticks_to_next_row() const { return wait_; }

  private:
    struct Channel {
        int instrument = -1;
        std::uint8_t carrier_ksl = 0, carrier_level = 0;
        std::uint8_t modulator_ksl = 0, modulator_level = 0;
        bool additive = false;
        int detune = 0;
        int fnum = 0;  // 10 bits
        int block = 0;
    };

    void PlayRow();
    void MoveOn();
    // The position play lands on when it goes to `position`, after following markers.
    int Resolve(int position) const;
    void PlayNote(int c, int note);
    void KeyOff(int c);
    void LoadInstrument(int c, int instrument);
    void ApplyEffect(int c, std::uint8_t effect, bool& pattern_break);
    void WriteFrequencyLow(int c);
    void WriteLevels(int c);
    std::uint8_t Faded(std::uint8_t level) const;

    OplWriter& out_;
    HscModule module_;
    Channel channels_[HscModule::kChannels];
    int position_ = 0;
    int pattern_ = -1;  // -1: no pattern can be reached, rows are empty
    int row_ = 0;
    int speed_ = kStartSpeed;
    int wait_ = 1;
    bool fading_ = false;
    int fade_step_ = 0;
    int passes_ = 0;
    std::bitset<HscModule::kPositions> visited_;
};

// The ticks of one pass of a module: from the tick that plays row 0 to the last tick before
// play comes back to a position it has played.
std::int64_t PassTicks(std::span<const std::uint8_t> module);

}  // namespace music
