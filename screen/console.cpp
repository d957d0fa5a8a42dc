/*
 * Runs a text console over the current PC: output goes into the page as character and attribute
 * pairs, and the cursor lives in the BIOS data. Writes and key reads first check for a pending
 * break, which throws RunEnd out of the call. ConsoleStartUp should come before ConsoleTextMode,
 * which restores the attribute captured there. Callers count columns and rows from 1, the BIOS
 * from 0.
 */
#include "screen/console.h"

#include <algorithm>

#include "pc/host.h"
#include "pc/machine.h"

namespace screen {

std::uint8_t ConsoleAttr = 0x07;

namespace {

std::uint8_t start_attr = 0x07;
// The scan code of an extended key, held back after ConsoleReadKey returned 0.
std::uint8_t held_scan = 0;

pc::Machine& M() {
    return pc::Current();
}
pc::Host& H() {
    return *M().host;
}

int CursorX() {
    return M().bios.CursorColumn();
}
int CursorY() {
    return M().bios.CursorRow();
}
void SetCursor(int x, int y) {
    M().bios.SetCursor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
}

// Moves each row up one and blanks the bottom row in the current ConsoleAttr. The copy runs
// forward, which suits the overlap because the destination lies before the source.
void ScrollUp() {
    auto& page = M().page;
    std::copy(page.begin() + pc::kColumns * 2, page.end(), page.begin());
    for (int i = pc::kPageBytes - pc::kColumns * 2; i < pc::kPageBytes; i += 2) {
        page[i] = 0x20;
        page[i + 1] = ConsoleAttr;
    }
}

void LineFeed(int& y) {
    if (++y == pc::kRows) {
        ScrollUp();
        y = pc::kRows - 1;
    }
}

// Works on a local copy of the cursor and stores it once at the end. Line feed keeps the column,
// backspace moves left without erasing, and control codes with no case here, such as tab, are
// drawn as characters. Filling the last column wraps at once, so on the bottom row it also
// scrolls.
void PutBytes(std::string_view text) {
    int x = CursorX(), y = CursorY();
    for (unsigned char c : text) {
        switch (c) {
            case 0x07:
                H().Beep();
                break;
            case 0x08:
                if (x > 0) --x;
                break;
            case 0x0A:
                LineFeed(y);
                break;
            case 0x0D:
                x = 0;
                break;
            default: {
                // Two bytes a cell: with 80 columns, x = 2 and y = 1 give (80 + 2) * 2 = 164, with
                // the attribute at 165.
                const int offset = (y * pc::kColumns + x) * 2;
                M().page[offset] = c;
                M().page[offset + 1] = ConsoleAttr;
                if (++x == pc::kColumns) {
                    x = 0;
                    LineFeed(y);
                }
            }
        }
    }
    SetCursor(x, y);
}

// A pending Ctrl+Break ends the run at the next read or write.
void CheckBreak() {
    if (!M().break_pending) return;
    // The flag, the queued keys and the held scan code are cleared before the throw, so none of
    // them carries over to whatever reads the console next.
    M().break_pending = false;
    M().keyboard.Reset();
    held_scan = 0;
    PutBytes("^C\r\n");
    throw pc::RunEnd{pc::kBreakExitCode};
}

}  // namespace

void ConsoleStartUp() {
    const auto& m = M();
    const int offset = (m.bios.CursorRow() * pc::kColumns + m.bios.CursorColumn()) * 2;
    start_attr = m.page[offset + 1] & 0x7F;
    ConsoleAttr = start_attr;
    held_scan = 0;
}

void ConsoleTextMode() {
    M().SetTextMode();
    ConsoleAttr = start_attr;
}

void ConsoleClear() {
    auto& page = M().page;
    for (int i = 0; i < pc::kPageBytes; i += 2) {
        page[i] = 0x20;
        page[i + 1] = ConsoleAttr;
    }
    SetCursor(0, 0);
}

void ConsoleGoto(int x, int y) {
    // A position off the page is ignored and the cursor stays where it was.
    if (x < 1 || x > pc::kColumns || y < 1 || y > pc::kRows) return;
    SetCursor(x - 1, y - 1);
}

int ConsoleWhereX() {
    return CursorX() + 1;
}
int ConsoleWhereY() {
    return CursorY() + 1;
}

void ConsoleWrite(std::string_view text) {
    CheckBreak();
    PutBytes(text);
}

void ConsoleWriteLine(std::string_view text) {
    CheckBreak();
    PutBytes(text);
    PutBytes("\r\n");
}

void ConsoleDelay(unsigned ms) {
    // A zero delay returns without calling the host. A break that arrives during a longer one
    // stays pending until the next read or write.
    if (ms == 0) return;
    H().WaitUntil(H().Now() + pc::Millis(ms));
}

bool ConsoleKeyPressed() {
    // The scan code held back is the rest of a key already read: the keyboard is looked at
    // only once it has been taken, as the next key is one the candidate types after that.
    if (held_scan != 0) return true;
    H().PollInput();
    // A pending break counts as a key, so a loop that polls here goes on to ConsoleReadKey, which
    // ends the run.
    return !M().keyboard.Empty() || M().break_pending;
}

// A key may take two calls: F1, word 3B00h, returns 0 and then 3Bh, while a word with a nonzero
// low byte returns that byte alone. The held half is returned before the break check, so a break
// cannot split a key.
std::uint8_t ConsoleReadKey() {
    if (held_scan != 0) {
        const std::uint8_t scan = held_scan;
        held_scan = 0;
        return scan;
    }
    CheckBreak();
    if (M().keyboard.Empty()) H().WaitForKey();
    // Checked again because the break may have come during the wait, and it must win over taking a
    // key.
    CheckBreak();
    const std::uint16_t word = *M().keyboard.Pop();
    const std::uint8_t character = word & 0xFF;
    if (character == 0) held_scan = word >> 8;
    return character;
}

void BiosSetCursorType(std::uint16_t cx) {
    M().bios.SetWord(pc::BiosData::kCursorShape, cx);
}

void BiosSetBlinkControl(std::uint8_t bl) {
    M().blink = bl != 0;
}

void BiosLoadUserFont(std::span<const std::uint8_t> table, int count, int first, int block,
                      int bytes_per_glyph) {
    // The stand-in adapter has one font block of 16-line glyphs.
    if (block != 0 || bytes_per_glyph != pc::kGlyphRows) return;
    // Glyphs past code 255 are dropped, and a partial glyph at the end of the table ends the load:
    // 40 bytes give two glyphs, as the third would need 48.
    for (int i = 0; i < count && first + i < 256; ++i) {
        const std::size_t from = static_cast<std::size_t>(i) * pc::kGlyphRows;
        if (from + pc::kGlyphRows > table.size()) break;
        std::copy_n(table.begin() + from, pc::kGlyphRows,
                    M().font.begin() + (first + i) * pc::kGlyphRows);
    }
}

std::uint8_t BiosDataByte(std::uint16_t offset) {
    return M().bios.Byte(offset);
}
std::uint16_t BiosDataWord(std::uint16_t offset) {
    return M().bios.Word(offset);
}
void SetBiosDataWord(std::uint16_t offset, std::uint16_t value) {
    M().bios.SetWord(offset, value);
}

// The span is the live page, so writes through it bypass the cursor, ConsoleAttr and the break
// check.
std::span<std::uint8_t> VideoMemory(std::uint8_t) {
    return M().page;
}
void PortOut(std::uint16_t port, std::uint8_t value) {
    M().Out(port, value);
}
std::uint8_t PortIn(std::uint16_t port) {
    return M().In(port);
}

void WaitForRetraceStart() {
    H().WaitUntil(pc::NextRetraceAfter(H().Now()));
}

}  // namespace screen
