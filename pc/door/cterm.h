#pragma once
// CTerm (SyncTERM's terminal) and its documented extensions beyond ANSI-BBS: a font loaded into
// a slot and selected, and the 16 text colours redefined. A door learns that the caller's
// client is CTerm from its answer to a device-attributes request, and the slot free for a font
// from its font-state report; both come among the keys whenever they come, nothing waits.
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

// Asked once the client has said it is CTerm: the font state (CSI = 1 n), then the device
// status (CSI 5 n), whose answer, behind the first, tells a CTerm that has no font-state report.
inline constexpr std::string_view kFontStateRequest = "\x1b[=1n\x1b[5n";

// The font slot where CTerm does not say which is free: the first above the built-in fonts of
// CTerm's first versions with loadable fonts.
inline constexpr int kFallbackFontSlot = 43;

// Watches the caller's bytes for "CSI = 67;84;101;114;109;<version> c" ("CTerm" and its
// version, dots as semicolons; the extensions used here need version 1.213 or later), then
// for the font-state report "CSI = 1 ; <first free slot> ; ... n" or the device status
// "CSI 0 n" that comes after it.
class CtermDetector {
  public:
    void Feed(std::string_view bytes);
    // True once, when the client has said it is CTerm: the door then sends kFontStateRequest.
    bool TakeFontStateQuestion();
    // The client is CTerm and the slot for the font is known.
    bool found() const { return stage_ == Stage::kFound; }
    int font_slot() const { return font_slot_; }

  private:
    enum class Stage { kUnknown, kToAsk, kAsked, kFound };
    void Finish(char marker, char final_byte);
    int state_ = 0;  // 0 nothing, 1 after ESC, 2 after ESC [, 3 in the parameters
    char marker_ = 0;
    std::string body_;
    Stage stage_ = Stage::kUnknown;
    int font_slot_ = kFallbackFontSlot;
};

// DCS CTerm:Font:<slot>:<the 4096 bytes of the 8x16 font in base64> ST
std::string FontUpload(const Font& font, int slot);
// CSI 0 ; <slot> SP D: the normal font is the slot's (0: code page 437 again).
std::string FontSelection(int slot);
// OSC 4 ; <index> ; rgb:RR/GG/BB ... ST for the text colours (PC numbering) in `colours`.
std::string PaletteChange(const std::vector<std::pair<int, line::Rgb8>>& colours);
// OSC 104 ST: every colour back as the client has it.
inline constexpr std::string_view kPaletteReset = "\x1b]104\x1b\\";

}  // namespace pc::door
