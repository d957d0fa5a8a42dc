#pragma once
// What a terminal's terminfo entry says of the few things the screen writer needs, read through
// ncurses' tinfo library as curses programs read it.
#include <string_view>

namespace pc::terminal {

struct TermCaps {
    bool found = false;             // the database has an entry for the name
    bool erases_in_colour = false;  // bce: erasing leaves the current background colour
    bool repeats = false;           // rep: the last glyph repeated
    int colours = 0;                // colors
    bool direct_colour = false;     // RGB or Tc: 24-bit colours named directly
};

// The entry for `term`, none found where the database has none (or none is built in).
TermCaps ReadTermCaps(std::string_view term);

}  // namespace pc::terminal
