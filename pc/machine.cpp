/*
 * Holds a PC's state in plain arrays and answers port reads and writes from it. PowerOn sets the
 * text mode, an empty keyboard buffer and no pending break; Out and In then work on the colour
 * table and pass FM accesses to the chip, stamped with the host's time. The keyboard buffer has no
 * storage of its own: its words and both pointers lie in the BIOS data bytes, so code that reads
 * those bytes sees the same keys.
 */
#include "pc/machine.h"

#include <algorithm>

#include "assets/assets.h"
#include "pc/fm_chip.h"
#include "pc/host.h"

namespace pc {

ColourTable DefaultColourTable() {
    ColourTable table{};
    for (int i = 0; i < 256; ++i) {
        const int e = i & 63;
        auto component = [e](int primary_bit, int secondary_bit) {
            // Entry 20 (010100b) has bits 2 and 4 set: red is 2Ah, green 15h and blue 0, the usual
            // brown.
            return static_cast<std::uint8_t>(((e >> primary_bit) & 1) * 0x2A +
                                             ((e >> secondary_bit) & 1) * 0x15);
        };
        table[i] = {component(2, 5), component(1, 4), component(0, 3)};
    }
    return table;
}

std::uint16_t BiosData::Word(std::uint16_t offset) const {
    // Words lie low byte first, as on the 8086: 1Eh followed by 00h reads as 001Eh.
    return static_cast<std::uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
}

void BiosData::SetWord(std::uint16_t offset, std::uint16_t v) {
    bytes_[offset] = v & 0xFF;
    bytes_[offset + 1] = v >> 8;
}

void BiosData::SetCursor(std::uint8_t column, std::uint8_t row) {
    SetByte(kCursorPosition, column);
    SetByte(kCursorPosition + 1, row);
}

void KeyboardBuffer::Reset() {
    bios_.SetWord(BiosData::kKeyboardHead, BiosData::kKeyboardStart);
    bios_.SetWord(BiosData::kKeyboardTail, BiosData::kKeyboardStart);
}

std::uint16_t KeyboardBuffer::Next(std::uint16_t offset) {
    offset += 2;
    // The word after 3Ch would be at 3Eh, the end, so it wraps to 1Eh.
    return offset >= BiosData::kKeyboardEnd ? BiosData::kKeyboardStart : offset;
}

bool KeyboardBuffer::Push(std::uint16_t word) {
    const std::uint16_t tail = bios_.KeyboardTail();
    const std::uint16_t next = Next(tail);
    // One slot stays free, because head == tail already means empty: with the head at 1Eh, a tail
    // at 3Ch is full with 15 keys.
    if (next == bios_.KeyboardHead()) return false;
    bios_.SetWord(tail, word);
    bios_.SetWord(BiosData::kKeyboardTail, next);
    return true;
}

std::optional<std::uint16_t> KeyboardBuffer::Pop() {
    if (Empty()) return std::nullopt;
    const std::uint16_t head = bios_.KeyboardHead();
    const std::uint16_t word = bios_.Word(head);
    bios_.SetWord(BiosData::kKeyboardHead, Next(head));
    return word;
}

int KeyboardBuffer::Count() const {
    const int size = BiosData::kKeyboardEnd - BiosData::kKeyboardStart;
    // The tail may have wrapped below the head, and % keeps the minus sign. Head 3Ch and tail 20h
    // give -28, then 4 bytes, which is 2 keys.
    return ((bios_.KeyboardTail() - bios_.KeyboardHead()) % size + size) % size / 2;
}

Machine::Machine() {
    PowerOn();
}

void Machine::PowerOn() {
    SetTextMode();
    keyboard.Reset();
    break_pending = false;
}

void Machine::SetTextMode() {
    for (int i = 0; i < kPageBytes; i += 2) {
        page[i] = 0x20;
        page[i + 1] = 0x07;
    }
    bios.SetByte(BiosData::kVideoMode, 3);
    bios.SetWord(BiosData::kColumns, kColumns);
    bios.SetCursor(0, 0);
    bios.SetWord(BiosData::kCursorShape, kDefaultCursorShape);
    const auto adapter = assets::AdapterFont();
    // The smaller size bounds the copy, so neither array is overrun if they differ.
    std::copy_n(adapter.begin(), std::min<std::size_t>(adapter.size(), font.size()), font.begin());
    dac = DefaultColourTable();
    blink = true;
}

Time Machine::Now() const {
    // Without a host, time stands at 0.
    return host ? host->Now() : 0;
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case kPortAdlibAddress:
        case kPortAdlibData:
            if (fm) fm->WritePort(port, value, Now());
            break;
        case kPortDacReadIndex:
            dac_read_index = value;
            dac_read_component = 0;
            break;
        case kPortDacWriteIndex:
            dac_write_index = value;
            dac_write_component = 0;
            break;
        case kPortDacData: {
            Rgb6& entry = dac[dac_write_index];
            // The table holds six bits a component, so the top two bits are dropped.
            const std::uint8_t v = value & 63;
            if (dac_write_component == 0) entry.red = v;
            if (dac_write_component == 1) entry.green = v;
            if (dac_write_component == 2) entry.blue = v;
            // After index 5, three writes fill entry 5 and move on to entry 6. The 8-bit index
            // wraps from 255 to 0, so it can't leave the table.
            if (++dac_write_component == 3) {
                dac_write_component = 0;
                ++dac_write_index;
            }
            break;
        }
        default:
            break;
    }
}

std::uint8_t Machine::In(std::uint16_t port) {
    switch (port) {
        case kPortAdlibAddress:
        case kPortAdlibData:
            // With no card the read gives FFh, as from an empty bus.
            return fm ? fm->ReadPort(port, Now()) : 0xFF;
        case kPortDacData: {
            const Rgb6& entry = dac[dac_read_index];
            const std::uint8_t v = dac_read_component == 0   ? entry.red
                                   : dac_read_component == 1 ? entry.green
                                                             : entry.blue;
            if (++dac_read_component == 3) {
                dac_read_component = 0;
                ++dac_read_index;
            }
            return v;
        }
        case kPortInputStatus: {
            // The vertical sync pulse lasts two of the frame's 449 lines.
            const Time t = Now();
            const Time start = RetraceStart(RetraceIndexAt(t));
            // A line is 900 dots, so this is 1800 dots in nanoseconds. Multiplying first keeps the
            // precision, and the LL keeps the product, 1.8e12, in 64 bits.
            const Time pulse = 2 * 900 * 1'000'000'000LL / kDotClockHz;
            return t - start < pulse ? kStatusVerticalRetrace : 0;
        }
        default:
            return 0xFF;
    }
}

namespace {
Machine* current = nullptr;
}

Machine& Current() {
    // SetCurrent must have been given a live machine before this is called.
    return *current;
}
void SetCurrent(Machine* machine) {
    current = machine;
}

}  // namespace pc
