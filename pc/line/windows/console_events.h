#pragma once
// What a console's input brings besides its keys, passed on as the signals' side tells it.
namespace pc::line {

// The console's size changed: TakeResize() says so once, and the host's wait wakes.
void NoteConsoleResize();

}  // namespace pc::line
