#pragma once
// The last phase of the run: the exit picture, the fade of picture and music, the credits and
// the reminder to send the form file.
namespace app {

// Ends the run (pc::RunEnd): exit code 0, or 1 when the form file could not be written.
[[noreturn]] void RunExit();
// The closing fade of music and picture.
void FadeAllOut();

}  // namespace app
