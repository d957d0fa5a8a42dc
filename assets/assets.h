#pragma once
// The built-in pictures, fonts, prompt frames and songs. All are constants for the whole run.
#include <cstdint>
#include <span>

namespace assets {

using Bytes = std::span<const std::uint8_t>;

Bytes IntroScreen1();  // 19 rows
Bytes IntroScreen2();
Bytes IntroScreen3();
Bytes IntroScreen4();
Bytes MenuScreen();    // 25 rows
Bytes FormScreen();    // 23 rows
Bytes ExitScreen();    // 24 rows
Bytes PromptFrames();  // 17 frames x 21 cells x (character, attribute)
Bytes CustomFont();    // 256 glyphs x 16 rows
Bytes AdapterFont();   // the VGA's own code-page-437 font, restored by every mode set
Bytes IntroSong();     // HSC module
Bytes FormSong();      // HSC module

}  // namespace assets
