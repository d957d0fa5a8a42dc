#include <algorithm>
#include <string>

#include "pc/terminal/terminfo.h"
// Last: the header defines a macro for every capability's name.
#include <term.h>

namespace pc::terminal {

TermCaps ReadTermCaps(std::string_view term) {
    TermCaps caps;
    if (term.empty()) return caps;
    // An entry of our own, read beside whatever the process had current, which is given back.
    TERMINAL* const before = cur_term;
    int error = 0;
    const std::string name(term);
    if (setupterm(name.c_str(), -1, &error) != 0) {  // OK, which term.h leaves to curses.h
        set_curterm(before);
        return caps;
    }
    caps.found = true;
    caps.erases_in_colour = tigetflag("bce") > 0;
    const char* rep = tigetstr("rep");
    caps.repeats = rep != nullptr && rep != reinterpret_cast<char*>(-1);
    caps.colours = std::max(tigetnum("colors"), 0);
    // RGB may be a flag or a number (the bits of each component) in an entry; Tc is tmux's flag;
    // setrgbf names a 24-bit foreground directly.
    const char* setrgbf = tigetstr("setrgbf");
    caps.direct_colour = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || tigetflag("Tc") > 0 ||
                         (setrgbf != nullptr && setrgbf != reinterpret_cast<char*>(-1)) ||
                         caps.colours >= 1 << 24;
    del_curterm(set_curterm(before));
    return caps;
}

}  // namespace pc::terminal
