#pragma once
// The first phase of the run: options, text mode and font, the intro music, the four pictures
// with their fade-in and white flashes, and the animated prompt that waits for Enter.
namespace app {

void RunIntro();
// Decides MusicActive and starts the intro song when a card answers and sound is wanted.
void StartIntroMusic();
// Colour-table entry 0 (the black of most backgrounds) up to white, and back down to black.
void FlashToWhite();
void FlashFromWhite();
// Animates the prompt under the picture until Enter is pressed.
void WaitEnterWithPrompt();

}  // namespace app
