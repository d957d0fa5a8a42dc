/*
 * Runs ParseOptions on a table of command lines and checks the two flags it leaves: NOVGA and
 * NOSOUND count only as whole arguments, in upper or lower case and in either order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"

namespace {

TEST(ParseOptions, WholeArgumentsInAnyCase) {
    struct Case {
        std::vector<std::string> args;
        bool vga, sound;
    };
    const Case cases[] = {
        {{}, true, true},
        {{"NOVGA"}, false, true},
        {{"novga"}, false, true},
        {{"NoVga"}, false, true},
        {{"nosound"}, true, false},
        {{"nOsOuNd"}, true, false},
        {{"/NOVGA"}, true, true},
        {{"-nosound"}, true, true},
        {{"NOVGA=1"}, true, true},
        {{"NOVGAS"}, true, true},
        {{"NO", "VGA"}, true, true},
        {{"NOVGA", "NOSOUND"}, false, false},
        {{"nosound", "novga"}, false, false},
        {{"x", "NOSOUND", "y", "novga", "NOVGA", "nosound"}, false, false},
        {{"NOVGA NOSOUND"}, true, true},
        {{"",
          "NOV\xC7"
          "A"},
         true,
         true},  // bytes above 7Fh are not letters
    };
    for (const Case& c : cases) {
        // Both flags start as the opposite of what is expected, so the parser must set each one:
        // with no arguments they have to go from false to true.
        app::VgaEnabled = !c.vga;
        app::SoundEnabled = !c.sound;
        app::SetCommandLine(c.args);
        app::ParseOptions();
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(app::VgaEnabled, c.vga) << shown;
        EXPECT_EQ(app::SoundEnabled, c.sound) << shown;
    }
}

}  // namespace
