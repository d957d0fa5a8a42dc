#pragma once
// The stand-in PC: what a real PC with a VGA and an AdLib card keeps in hardware, and nothing
// else. The program above screen/ and music/ never sees this directly; the console operations
// and the music service reach it through one process-wide machine (see Current()).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "pc/clock.h"

namespace pc {

class Host;
class FmChip;

// ---- The text page at B800:0000 -----------------------------------------------------------
//
//   byte 2*i     character (code page 437) of cell i = (row-1)*80 + (column-1)
//   byte 2*i+1   attribute:  7 | 6 5 4 | 3 2 1 0
//                            B | back  | fore
//   B: blink, or bright background while blinking is off.
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCells = kColumns * kRows;
constexpr int kPageBytes = kCells * 2;
using TextPage = std::array<std::uint8_t, kPageBytes>;

constexpr std::uint8_t Foreground(std::uint8_t attr) {
    return attr & 0x0F;
}
constexpr std::uint8_t Background(std::uint8_t attr) {
    return (attr >> 4) & 0x07;
}
constexpr bool AttrBit7(std::uint8_t attr) {
    return (attr & 0x80) != 0;
}
constexpr int CellOffset(int column, int row) {
    return ((row - 1) * kColumns + column - 1) * 2;
}

// ---- The VGA colour table (DAC) -------------------------------------------------------------
struct Rgb6 {  // each component 0..63
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};
using ColourTable = std::array<Rgb6, 256>;

// The attribute controller as a mode set leaves it: text colour -> colour-table entry.
constexpr std::array<std::uint8_t, 16> kTextColourEntry = {0,  1,  2,  3,  4,  5,  20, 7,
                                                           56, 57, 58, 59, 60, 61, 62, 63};
// The mode set's colour table: the EGA colours in entries 0-63 (rgbRGB bits: 2Ah for each
// primary, 15h for each secondary), repeated through the rest of the table.
ColourTable DefaultColourTable();

// ---- Fonts ----------------------------------------------------------------------------------
constexpr int kGlyphRows = 16;
constexpr int kFontBytes = 256 * kGlyphRows;  // one byte a pixel row, bit 7 leftmost
using Font = std::array<std::uint8_t, kFontBytes>;

// ---- Cursor shape (BIOS scale: start line high byte, end line low byte) ---------------------
constexpr std::uint16_t kDefaultCursorShape = 0x0607;
constexpr std::uint8_t CursorStartLine(std::uint16_t shape) {
    return (shape >> 8) & 0x1F;
}
constexpr std::uint8_t CursorEndLine(std::uint16_t shape) {
    return shape & 0x1F;
}
constexpr bool CursorHiddenBit(std::uint16_t shape) {
    return (shape & 0x2000) != 0;
}

// ---- The BIOS data area, segment 0040h ------------------------------------------------------
//   001Ah word  keyboard buffer head (offset in segment 0040h)
//   001Ch word  keyboard buffer tail; head == tail: empty
//   001Eh-003Dh keyboard buffer: 16 words of (scan code << 8 | character), 15 usable
//   0049h byte  video mode
//   004Ah word  columns
//   0050h byte  cursor column of page 0 (from 0), 0051h byte cursor row (from 0)
//   0060h word  cursor shape
class BiosData {
  public:
    static constexpr std::uint16_t kKeyboardHead = 0x1A;
    static constexpr std::uint16_t kKeyboardTail = 0x1C;
    static constexpr std::uint16_t kKeyboardStart = 0x1E;
    static constexpr std::uint16_t kKeyboardEnd = 0x3E;
    static constexpr std::uint16_t kVideoMode = 0x49;
    static constexpr std::uint16_t kColumns = 0x4A;
    static constexpr std::uint16_t kCursorPosition = 0x50;
    static constexpr std::uint16_t kCursorShape = 0x60;

    std::uint8_t Byte(std::uint16_t offset) const { return bytes_[offset]; }
    void SetByte(std::uint16_t offset, std::uint8_t v) { bytes_[offset] = v; }
    std::uint16_t Word(std::uint16_t offset) const;
    void SetWord(std::uint16_t offset, std::uint16_t v);

    std::uint16_t KeyboardHead() const { return Word(kKeyboardHead); }
    std::uint16_t KeyboardTail() const { return Word(kKeyboardTail); }
    // 0-based cursor column and row.
    std::uint8_t CursorColumn() const { return Byte(kCursorPosition); }
    std::uint8_t CursorRow() const { return Byte(kCursorPosition + 1); }
    void SetCursor(std::uint8_t column, std::uint8_t row);
    std::uint16_t CursorShape() const { return Word(kCursorShape); }

  private:
    std::array<std::uint8_t, 256> bytes_{};
};

// The BIOS keyboard buffer, kept in the data area exactly as the BIOS keeps it.
class KeyboardBuffer {
  public:
    explicit KeyboardBuffer(BiosData& bios) : bios_(bios) {}
    void Reset();                   // empty, head and tail at the start of the buffer
    bool Push(std::uint16_t word);  // false when full (the key is lost)
    std::optional<std::uint16_t> Pop();
    bool Empty() const { return bios_.KeyboardHead() == bios_.KeyboardTail(); }
    int Count() const;

  private:
    static std::uint16_t Next(std::uint16_t offset);
    BiosData& bios_;
};

// A key as the BIOS stores it: character in the low byte, scan code in the high byte.
constexpr std::uint16_t KeyWord(std::uint8_t character, std::uint8_t scan) {
    return static_cast<std::uint16_t>(scan << 8 | character);
}

// ---- Ports ----------------------------------------------------------------------------------
constexpr std::uint16_t kPortAdlibAddress = 0x388;  // write: register; read: status
constexpr std::uint16_t kPortAdlibData = 0x389;
constexpr std::uint16_t kPortDacReadIndex = 0x3C7;
constexpr std::uint16_t kPortDacWriteIndex = 0x3C8;
constexpr std::uint16_t kPortDacData = 0x3C9;
constexpr std::uint16_t kPortInputStatus = 0x3DA;  // bit 3: vertical retrace
constexpr std::uint8_t kStatusVerticalRetrace = 0x08;

// The whole machine.
struct Machine {
    Machine();

    TextPage page{};
    BiosData bios;
    KeyboardBuffer keyboard{bios};
    ColourTable dac{};
    Font font{};
    bool blink = true;  // attribute bit 7 blinks (true) or selects a bright background (false)

    // Ctrl+Break was pressed and not yet acted on by the console.
    bool break_pending = false;

    // The DAC's index registers: three data accesses (red, green, blue) per entry.
    std::uint8_t dac_write_index = 0, dac_write_component = 0;
    std::uint8_t dac_read_index = 0, dac_read_component = 0;

    FmChip* fm = nullptr;  // the AdLib card, absent when no sound can be made
    Host* host = nullptr;  // owns time, input and output

    Time Now() const;

    void Out(std::uint16_t port, std::uint8_t value);
    std::uint8_t In(std::uint16_t port);

    // INT 10h AX=0003h: 80x25 colour text, every cell (20h, 07h), cursor (1,1), the adapter's
    // font, the default colour table, blinking on and the default cursor.
    void SetTextMode();
    // What the machine shows when switched on, before the program runs (DOS has cleared it).
    void PowerOn();

    // Colour-table entry shown for a text colour 0..15.
    const Rgb6& TextColour(std::uint8_t colour) const { return dac[kTextColourEntry[colour]]; }
};

// The machine the program runs on. Set by whoever starts a run (a host, a test).
Machine& Current();
void SetCurrent(Machine* machine);

}  // namespace pc
