#pragma once
// The PC console: the text page, the cursor, the keyboard, the millisecond delay, and the BIOS
// and VGA services the program calls, over the process-wide stand-in PC.
#include <cstdint>
#include <span>
#include <string_view>

namespace screen {

// The attribute of ConsoleWrite and ConsoleClear; callers assign it.
extern std::uint8_t ConsoleAttr;

// Makes the console ready at program start: ConsoleAttr becomes the attribute under the
// cursor with bit 7 cleared, and that value is kept as its start value.
void ConsoleStartUp();

void ConsoleTextMode();
void ConsoleClear();
void ConsoleGoto(int x, int y);
int ConsoleWhereX();
int ConsoleWhereY();
void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);
void ConsoleDelay(unsigned ms);
bool ConsoleKeyPressed();
std::uint8_t ConsoleReadKey();

// ---- BIOS video services (INT 10h) ----
void BiosSetCursorType(std::uint16_t cx);   // AH=01h
void BiosSetBlinkControl(std::uint8_t bl);  // AX=1003h
void BiosLoadUserFont(std::span<const std::uint8_t> table, int count, int first, int block,
                      int bytes_per_glyph);  // AX=1110h

// ---- The BIOS data area (segment 0040h) ----
std::uint8_t BiosDataByte(std::uint16_t offset);
std::uint16_t BiosDataWord(std::uint16_t offset);
void SetBiosDataWord(std::uint16_t offset, std::uint16_t value);

// ---- Video memory and ports ----
// The text page of the given video mode (B000h for mode 7, B800h otherwise); on the stand-in
// PC both are the one page.
std::span<std::uint8_t> VideoMemory(std::uint8_t video_mode);
void PortOut(std::uint16_t port, std::uint8_t value);
std::uint8_t PortIn(std::uint16_t port);

// Waits until the next vertical retrace starts (never the one under way).
void WaitForRetraceStart();

}  // namespace screen
