/*
 * Recognises a request for help or version among the command-line words and builds the reply as a
 * string, printing nothing itself. The command-line main checks the request first and, unless it
 * is kNone, writes the matching text and returns without starting a run.
 */
#include "app/about.h"

namespace app {

AboutRequest AboutRequested(const std::vector<std::string>& args) {
    // Word order decides, not the order of the two tests: `--version --help` gives kVersion. Case
    // counts here, so `--HELP` is passed over.
    for (const std::string& arg : args) {
        if (arg == "--help") return AboutRequest::kHelp;
        if (arg == "--version") return AboutRequest::kVersion;
    }
    return AboutRequest::kNone;
}

std::string HelpText(std::string_view program) {
    // A string_view cannot be joined to a literal with +, hence the copy.
    const std::string name(program);
    // The seven spaces match the width of "Usage: ", so both usage lines align. The raw text
    // starts with a line break, which leaves a blank line after them. QRB-APP.FRM is spelled out
    // here, so a change to WorkingFormName must be repeated in this text.
    return "Usage: " + name + " [NOVGA] [NOSOUND]\n" +  //
           "       " + name + " --help | --version\n" +
           R"(
The membership application of Quorbel (QRB): an animated intro with FM music, a
choice of membership, a list of questions, and a form file to send to the group.

  NOVGA     no palette effects and no custom font
  NOSOUND   no music
  --desktop started from a desktop's menu: the form goes to the home folder
Options are whole words in any case; every other word is ignored.

Keys: Enter at the intro's prompt. In the menu the arrow keys, Home and End move
the highlight, Enter or Space chooses, Esc skips to the exit. Type each answer,
Backspace removes a character, Enter or Esc confirms. Ctrl+C ends the run at
once. In the window F11 or Alt+Enter toggles full screen, and F12 switches
between the 4:3 picture and square pixels.

The form is written in the current folder as QRB-APP.FRM while you answer, and
renamed after your two-letter abbreviation at the end (ab gives AB-APP.FRM).
)" + "See " +
           name + "(1) for more.\n";
}

std::string VersionText(std::string_view program) {
    // The same licence statement as the README, the manual page and the package's copyright.
    return std::string(program) + " " + RAVIVOZU_VERSION +
           "\nLicence GPL-2.0-only: the program embeds console fonts under that licence; its"
           "\nown code is GPL-2.0-or-later. Free to change and share; there is NO WARRANTY.\n";
}

}  // namespace app
