// Where there is no terminfo database to read, nothing is known of an entry: the writer goes by
// the terminal's name and variables alone.
#include "pc/terminal/terminfo.h"

namespace pc::terminal {

TermCaps ReadTermCaps(std::string_view) {
    return {};
}

}  // namespace pc::terminal
