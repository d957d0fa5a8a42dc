#pragma once
// CTerm (SyncTERM's terminal) and its documented extensions beyond ANSI-BBS: a font loaded into
// a slot and selected, and the 16 text colours redefined. A door learns that the caller's
// client is CTerm from its answer to a device-attributes request, which comes among the keys
// whenever it comes; nothing waits for it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/line/text_picture.h"
#include "pc/machine.h"

namespace pc::door {

// The request the door sends at the start: CSI c.
inline constexpr std::string_view kDeviceAttributesRequest = "\x1b[c";

// Watches the caller's bytes for "CSI = 67;84;101;114;109;<version> c" ("CTerm" and its
// version, dots as semicolons). The extensions used here need version 1.213 or later.
class CtermDetector {
  public:
    void Feed(std::string_view bytes);
    bool found() const { return found_; }

  private:
    void Finish();
    int state_ = 0;  // 0 nothing, 1 after ESC, 2 after ESC [, 3 after ESC [ =
    std::string body_;
    bool found_ = false;
};

// The font slot the door loads its font into: the first above CTerm's built-in fonts.
inline constexpr int kFontSlot = 43;

// DCS CTerm:Font:<slot>:<the 4096 bytes of the 8x16 font in base64> ST
std::string FontUpload(const Font& font, int slot);
// CSI 0 ; <slot> SP D: the normal font is the slot's (0: code page 437 again).
std::string FontSelection(int slot);
// OSC 4 ; <index> ; rgb:RR/GG/BB ... ST for the text colours (PC numbering) in `colours`.
std::string PaletteChange(const std::vector<std::pair<int, line::Rgb8>>& colours);
// OSC 104 ST: every colour back as the client has it.
inline constexpr std::string_view kPaletteReset = "\x1b]104\x1b\\";

}  // namespace pc::door
