#pragma once
// A Windows console's key events as BIOS words. The console names each key by its virtual key
// code and gives the character its layout makes of it (AltGr letters included), so keys need no
// sequences told apart: the named keys, Ctrl with a letter and typed text go through the same
// mapping as a desktop's keyboard, and the control keys of a terminal's line (Ctrl+C, Ctrl+Z)
// mean what they mean there.
#include <windows.h>

#include <vector>

#include "pc/line/input_decoder.h"

namespace pc::line {

class ConsoleKeys {
  public:
    // Appends the keys one key event gives: none for a release, one for each repeat of a
    // press. A character outside the Basic Multilingual Plane comes as two events, its
    // surrogates, and counts once both have come.
    void Take(const KEY_EVENT_RECORD& key, std::vector<KeyEvent>& out);

  private:
    wchar_t high_surrogate_ = 0;  // the first half of a character, waiting for its second
};

}  // namespace pc::line
