#pragma once
// Draws the text page for a caller of a bulletin board: code page 437 bytes (or their UTF-8
// for a client that takes UTF-8) on an 80x25 screen in the 16 colours of ANSI-BBS (SGR 30-37 and
// 40-47, 1 for a bright foreground, blink or a bright background for bit 7), cursor placing, erase
// and the cursor's visibility, nothing more. Pure: it only appends bytes to a buffer; the door host
// decides when they are written.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/line/cursor_moves.h"
#include "pc/line/text_picture.h"

namespace pc::door {

// The standard colour (0-15, in the PC's order: 1 blue, 4 red) nearest to `colour`: a palette
// effect shows each cell in the colour that is closest at that moment.
std::uint8_t NearestStandardColour(const line::Rgb8& colour);
// The 16 standard colours, as a mode set leaves the colour table.
const std::array<line::Rgb8, 16>& StandardColours();

// The byte sent for a page byte. The control range is the font's pictures on the page, but a
// client acts on some of those bytes (BEL, BS, TAB, LF, FF, CR, ESC) and ignores NUL: these go
// out as the picture that looks most alike. FFh, blank in the font, goes as a space, so the
// telnet escape byte never has to be sent.
std::uint8_t SentGlyph(std::uint8_t character);
// The page byte whose glyph goes to a UTF-8 client for a page byte, as its Unicode character:
// every one but the blank ones (00h, FFh), which go as a space.
std::uint8_t Utf8Glyph(std::uint8_t character);

// What CTerm shows beyond ANSI-BBS: the text colours as the colour table has them at the frame,
// the page whose attributes name them, and the program's font while it is loaded.
struct CtermExtras {
    std::array<line::Rgb8, 16> colours{};
    const TextPage* page = nullptr;  // the page the picture is of
    bool blink = true;               // attribute bit 7 blinks
    const Font* font = nullptr;      // none: the adapter's own
};

class BbsWriter {
  public:
    // Appends what changes the caller's screen from the last frame to `picture`, nothing when it
    // already shows it. With `extras` on a CTerm client, the palette and the font follow them.
    void Frame(const line::Picture& picture, std::string& out, const CtermExtras* extras = nullptr);
    // The caller's client is CTerm: from the next frame on, its 16 colours are redefined to the
    // colour table's and each cell is drawn in its attribute's colours, so a fade is a change of
    // the palette alone; the program's font is loaded into `font_slot`.
    void UseCterm(int font_slot);
    bool cterm() const { return cterm_; }
    // The caller's client takes UTF-8: from the next frame on, each glyph goes as the UTF-8 of
    // its Unicode character, the control-range pictures too; the colours are the same.
    void UseUtf8();
    bool utf8() const { return utf8_; }
    // What gives the caller's screen back at the end: with CTerm its colours and font too.
    std::string Leave() const;
    // The caller's screen is no longer known: the next frame draws all.
    void Invalidate() { known_ = false; }

    // Taking the caller's screen over (line wrap off, so the last column never scrolls) and
    // giving it back.
    static std::string_view EnterSequence();
    static std::string_view LeaveSequence();

  private:
    struct Cell {
        std::uint8_t character = 0;
        std::uint8_t fore = 0, back = 0;  // standard colours 0-15
        bool blink = false;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    // What the caller's cell `i` is to show for the picture.
    Cell Wanted(const line::Picture& picture, int i, const CtermExtras* extras) const;
    Cell Reset() const;
    line::CursorMoves Moves() const;
    void MoveTo(int column, int row, std::string& out);
    std::size_t RewriteLength(int column, int row) const;
    // Writes the cell at the cursor, which is at cell `i`, in the pen.
    void Put(int i, const Cell& cell, std::string& out);
    // The client may act on the byte rather than show it.
    bool Control(std::uint8_t character) const;
    void SetPen(const Cell& cell, std::string& out);
    void Extensions(const CtermExtras& extras, std::string& out);

    bool known_ = false;
    std::array<Cell, kCells> shown_{};
    // Attribute bit 7 as a bright background (iCE colours) or as blinking; switched only when
    // a picture needs the other.
    bool ice_ = false;
    // The picture is plain grey text on black, drawn in the caller's own colours.
    bool plain_ = false;
    bool pen_known_ = false;
    Cell pen_;
    int column_ = -1, row_ = -1;  // the caller's cursor, -1 when unknown
    bool cursor_visible_ = false;

    bool utf8_ = false;
    bool cterm_ = false;
    std::array<line::Rgb8, 16> palette_{};  // the client's 16 colours, as last set
    int font_slot_ = 0;
    bool font_loaded_ = false;
    Font loaded_font_{};
    int selected_slot_ = 0;
};

}  // namespace pc::door
