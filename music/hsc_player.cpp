/*
 * Plays an HSC module by turning its rows into OPL2 register writes, which go out through out_.
 * Start resets the chip and the song state and must come before Tick. Each Tick moves a running
 * fade on by one step and counts wait_ down; when that reaches zero, PlayRow plays a row on all
 * channels and moves to the next row or, through MoveOn, to the next position. The channels_
 * entries remember what was last set, since slides, key-offs and fades rebuild register values
 * from them. PassTicks runs the same player without a chip to measure a song.
 */
#include "music/hsc_player.h"

#include <array>

#include "pc/opl2_chip.h"

namespace music {

namespace opl2 = pc::opl2;

namespace {

// F-numbers of the twelve semitones, C first.
constexpr std::array<int, 12> kSemitoneFnum = {0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5,
                                               0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};

// The effect byte: command in the high nibble, argument in the low one.
constexpr std::uint8_t kPatternBreak = 0x01;
constexpr int kSlideUp = 0x1;
constexpr int kSlideDown = 0x2;
constexpr int kCarrierLevel = 0xA;
constexpr int kModulatorLevel = 0xB;
constexpr int kLevel = 0xC;
constexpr int kSpeed = 0xF;

// The fastest release, so a keyed-off note dies within a few samples.
constexpr std::uint8_t kFastRelease = 0x0F;

}  // namespace

void HscPlayer::Start(std::span<const std::uint8_t> module) {
    module_ = HscModule{module};
    // The chip's reset: every register but the timers' cleared, then nine melodic channels
    // with waveform selection on.
    for (int reg = opl2::kTest; reg <= opl2::kLastRegister; ++reg)
        if (reg < opl2::kTimer1 || reg > opl2::kTimerControl)
            out_.Write(static_cast<std::uint8_t>(reg), 0);
    out_.Write(opl2::kTest, opl2::kWaveformSelectEnable);
    out_.Write(opl2::kCsmNoteSelect, opl2::kNoteSelect);
    out_.Write(opl2::kRhythm, 0);

    // The fade is cleared before the instruments are loaded, because LoadInstrument writes levels
    // through Faded and would otherwise start the new song at the old fade's loudness.
    fading_ = false;
    fade_step_ = 0;
    for (int c = 0; c < HscModule::kChannels; ++c) {
        channels_[c] = Channel{};
        LoadInstrument(c, c);
    }
    speed_ = kStartSpeed;
    // With a wait of 1 the first Tick plays row 0 at once.
    wait_ = 1;
    row_ = 0;
    passes_ = 0;
    position_ = Resolve(0);
    visited_.reset();
    if (position_ >= 0) visited_.set(position_);
}

void HscPlayer::Tick() {
    // After kFadeTicks steps the levels are at their quietest and are no longer rewritten, though
    // the rows go on being played.
    if (fading_ && fade_step_ < kFadeTicks) {
        ++fade_step_;
        for (int c = 0; c < HscModule::kChannels; ++c) WriteLevels(c);
    }
    if (--wait_ > 0) return;
    PlayRow();
}

void HscPlayer::PlayRow() {
    // Position -1 means the order list leads to no pattern. The rows are then counted in silence,
    // so passes_ still grows and a caller waiting for the end of the song gets it.
    pattern_ = position_ < 0 ? -1 : module_.Order(position_);
    bool pattern_break = false;
    for (int c = 0; c < HscModule::kChannels; ++c) {
        if (pattern_ < 0) break;
        const HscModule::Cell cell = module_.At(pattern_, row_, c);
        // Here the effect byte holds the instrument number, so it must not reach ApplyEffect as a
        // command.
        if (cell.note == HscModule::kInstrumentChange) {
            LoadInstrument(c, cell.effect & 0x7F);
            continue;
        }
        if (cell.note >= 1 && cell.note <= HscModule::kLastNote)
            PlayNote(c, cell.note);
        else if (cell.note == HscModule::kKeyOff)
            KeyOff(c);
        // The effect comes after the note, so a slide on the same row bends the new note and not
        // the one before it.
        ApplyEffect(c, cell.effect, pattern_break);
    }
    // A speed set on this row already times this row.
    wait_ = speed_;
    if (pattern_break || row_ == HscModule::kRows - 1)
        MoveOn();
    else
        ++row_;
}

// A pass ends when a position comes up for the second time, which also catches songs that loop
// back to somewhere other than the start. With the order 0, 1, FFh, the step after position 1
// resolves to 0, already visited: the pass is counted and the set begins again with 0 alone.
void HscPlayer::MoveOn() {
    row_ = 0;
    position_ = Resolve(position_ + 1);
    if (position_ < 0 || visited_.test(position_)) {
        ++passes_;
        visited_.reset();
    }
    if (position_ >= 0) visited_.set(position_);
}

// Follows end and jump markers until a pattern number is found, and returns its position. Entry
// 85h leads to position 5; B1h means 49, past the last target, and leads to 0. The result is -1
// when the markers never reach a pattern.
int HscPlayer::Resolve(int position) const {
    // A chain of markers longer than the list can only go round in circles.
    for (int hop = 0; hop <= HscModule::kPositions; ++hop) {
        if (position >= HscModule::kPositions) position = 0;  // a list without an end marker
        const std::uint8_t entry = module_.Order(position);
        if (entry < HscModule::kJumpBase) return position;
        if (entry == HscModule::kEndOfSong) {
            position = 0;
        } else {
            const int target = entry - HscModule::kJumpBase;
            position = target > HscModule::kLastJumpTarget ? 0 : target;
        }
    }
    return -1;
}

void HscPlayer::PlayNote(int c, int note) {
    Channel& ch = channels_[c];
    // The chip starts a note's envelope when the key bit goes from off to on, so a note that is
    // still held must be released first.
    KeyOff(c);
    // Notes count from 1 in semitones: note 58 gives 57 % 12 = 9, F-number 263h, and block 57 / 12
    // = 4. The last note, 60h, gives block 7, the highest the chip has.
    ch.fnum = kSemitoneFnum[(note - 1) % 12];
    ch.block = (note - 1) / 12;
    WriteFrequencyLow(c);
    out_.Write(opl2::KeyBlockFrequency(c), opl2::KeyBlockValue(true, ch.block, ch.fnum));
}

void HscPlayer::KeyOff(int c) {
    const Channel& ch = channels_[c];
    // Block and upper F-number bits share this register with the key bit, so they are written
    // again to keep the pitch while the note dies away.
    out_.Write(opl2::KeyBlockFrequency(c), opl2::KeyBlockValue(false, ch.block, ch.fnum));
}

void HscPlayer::LoadInstrument(int c, int instrument) {
    Channel& ch = channels_[c];
    // Choosing the instrument a channel already has does nothing: the note keeps sounding, and
    // levels changed by effects are not set back to the instrument's own.
    if (ch.instrument == instrument) return;
    KeyOff(c);
    ch.instrument = instrument;
    auto field = [&](HscModule::Field f) { return module_.Instrument(instrument, f); };
    const std::uint8_t k = opl2::kCarrier[c], m = opl2::kModulator[c];
    ch.carrier_ksl = field(HscModule::kCarrierLevel) & opl2::kKslBits;
    ch.carrier_level = field(HscModule::kCarrierLevel) & opl2::kLevelBits;
    ch.modulator_ksl = field(HscModule::kModulatorLevel) & opl2::kKslBits;
    ch.modulator_level = field(HscModule::kModulatorLevel) & opl2::kLevelBits;
    ch.additive = field(HscModule::kFeedbackConnection) & opl2::kAdditive;
    ch.detune = module_.Detune(instrument);

    out_.Write(opl2::TremoloVibratoMult(k), field(HscModule::kCarrierMult));
    out_.Write(opl2::TremoloVibratoMult(m), field(HscModule::kModulatorMult));
    out_.Write(opl2::KslLevel(k), ch.carrier_ksl | Faded(ch.carrier_level));
    out_.Write(opl2::KslLevel(m),
               ch.modulator_ksl | (ch.additive ? Faded(ch.modulator_level) : ch.modulator_level));
    out_.Write(opl2::AttackDecay(k), field(HscModule::kCarrierAttack));
    out_.Write(opl2::AttackDecay(m), field(HscModule::kModulatorAttack));
    out_.Write(opl2::SustainRelease(k), field(HscModule::kCarrierSustain));
    out_.Write(opl2::SustainRelease(m), field(HscModule::kModulatorSustain));
    out_.Write(opl2::FeedbackConnection(c), field(HscModule::kFeedbackConnection));
    out_.Write(opl2::Waveform(k), field(HscModule::kCarrierWaveform));
    out_.Write(opl2::Waveform(m), field(HscModule::kModulatorWaveform));
}

void HscPlayer::ApplyEffect(int c, std::uint8_t effect, bool& pattern_break) {
    Channel& ch = channels_[c];
    const int x = effect & 0x0F;
    if (effect == kPatternBreak) {
        pattern_break = true;
        return;
    }
    switch (effect >> 4) {
        case kSlideUp:
            // Only the low byte slides; the upper two bits stay, so the key register need not be
            // written. From 1FEh, argument 3 adds 4 and wraps round to 102h.
            ch.fnum = (ch.fnum & 0x300) | ((ch.fnum + x + 1) & 0xFF);
            WriteFrequencyLow(c);
            break;
        case kSlideDown:
            ch.fnum = (ch.fnum & 0x300) | ((ch.fnum - x - 1) & 0xFF);
            WriteFrequencyLow(c);
            break;
        case kCarrierLevel:
            // The level is an attenuation: argument 0 is the loudest and 15 gives 60. It is stored
            // unfaded, so that WriteLevels can work out each step of a fade from it.
            ch.carrier_level = static_cast<std::uint8_t>(4 * x);
            WriteLevels(c);
            break;
        case kModulatorLevel:
            ch.modulator_level = static_cast<std::uint8_t>(4 * x);
            WriteLevels(c);
            break;
        case kLevel:
            ch.carrier_level = static_cast<std::uint8_t>(4 * x);
            if (ch.additive) ch.modulator_level = ch.carrier_level;
            WriteLevels(c);
            break;
        case kSpeed:
            // Arguments 0 to 15 mean 1 to 16 ticks a row, so wait_ never starts from zero.
            speed_ = x + 1;
            break;
        default:  // no effect, or one this player does not know
            break;
    }
}

void HscPlayer::WriteFrequencyLow(int c) {
    const Channel& ch = channels_[c];
    // The detune is added only to the value written, so repeated slides do not pile it up. A carry
    // out of the low byte is dropped: 1FEh with a detune of 5 writes 03h.
    out_.Write(opl2::FrequencyLow(c), static_cast<std::uint8_t>((ch.fnum + ch.detune) & 0xFF));
}

void HscPlayer::WriteLevels(int c) {
    const Channel& ch = channels_[c];
    out_.Write(opl2::KslLevel(opl2::kCarrier[c]), ch.carrier_ksl | Faded(ch.carrier_level));
    // In FM the modulator's level shapes the tone, not the loudness, so only an additive
    // channel fades it.
    out_.Write(opl2::KslLevel(opl2::kModulator[c]),
               ch.modulator_ksl | (ch.additive ? Faded(ch.modulator_level) : ch.modulator_level));
}

// Scales the distance from the quietest level, not the level itself, so loud and quiet channels
// reach silence on the same tick. Step 0 gives the level unchanged, the last step kQuietest;
// halfway, a distance of 40 has become 20.
std::uint8_t HscPlayer::Faded(std::uint8_t level) const {
    const int loudness = opl2::kQuietest - level;
    return static_cast<std::uint8_t>(opl2::kQuietest -
                                     loudness * (kFadeTicks - fade_step_) / kFadeTicks);
}

void HscPlayer::Silence() {
    for (int c = 0; c < HscModule::kChannels; ++c) {
        out_.Write(opl2::KeyBlockFrequency(c), 0);
        out_.Write(opl2::FrequencyLow(c), 0);
        for (std::uint8_t op : {opl2::kModulator[c], opl2::kCarrier[c]}) {
            // Key-off alone would leave each note its instrument's own release, so both operators
            // are also set to the quietest level and a fast release.
            out_.Write(opl2::KslLevel(op), opl2::kQuietest);
            out_.Write(opl2::SustainRelease(op), kFastRelease);
        }
    }
}

std::int64_t PassTicks(std::span<const std::uint8_t> module) {
    struct Nowhere : OplWriter {
        void Write(std::uint8_t, std::uint8_t) override {}
    } nowhere;
    HscPlayer player(nowhere);
    player.Start(module);
    // Each position comes at most once a pass, so a pass is bounded.
    constexpr std::int64_t kLongest =
        std::int64_t{HscModule::kPositions} * HscModule::kRows * 16 + 1;
    // The bound is 51 positions x 64 rows x 16 ticks, the slowest speed, plus one: 52225 ticks.
    for (std::int64_t tick = 1; tick <= kLongest; ++tick) {
        player.Tick();
        // The pass is counted on the tick that starts its last row, so the rest of that row's time
        // is added.
        if (player.passes() > 0) return tick + player.ticks_to_next_row() - 1;
    }
    return kLongest;
}

}  // namespace music
