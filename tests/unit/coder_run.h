#pragma once
// A coder's whole run on the headless host, with the music off (it changes no picture): the
// pictures it put up, a frame at each retrace that changed the picture, as a terminal that
// takes every frame gets them, and each as the text picture the line hosts draw. The terminal's
// tests and its benchmarks both draw from it.
#include <string>
#include <vector>

#include "harness.h"
#include "pc/bios_keys.h"
#include "pc/headless/headless_host.h"
#include "pc/line/text_picture.h"
#include "temp_folder.h"

namespace testing_support {

struct CoderRun {
    std::vector<pc::headless::Frame> frames;
    int exit_code = -1;
};

// The run is made once; its form goes to a folder of its own, removed afterwards.
inline const CoderRun& TheCoderRun() {
    static const CoderRun run = [] {
        TempFolder folder;
        Harness h{kNoAdLib};
        h.host.Press(pc::keys::kEnter);  // the intro's prompt
        h.host.Press(pc::keys::kEnter);  // coder, on the menu
        h.host.Type("Silent kite\rab\rJohn\r" + std::string(25, '\r'));
        CoderRun made;
        made.exit_code = h.Run({"NOSOUND"});
        made.frames = h.host.frames();
        return made;
    }();
    return run;
}

inline pc::line::Picture PictureOfFrame(const pc::headless::Frame& f) {
    pc::Machine m;
    m.page = f.page;
    m.dac = f.dac;
    m.blink = f.blink;
    m.bios.SetWord(pc::BiosData::kCursorShape, f.cursor_shape);
    m.bios.SetCursor(f.cursor_column, f.cursor_row);
    return pc::line::PictureOf(m);
}

}  // namespace testing_support
