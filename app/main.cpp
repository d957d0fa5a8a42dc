// RAVIVOZU: the membership application of Quorbel.
#include <string>
#include <vector>

#include "app/startup.h"
#include "music/music.h"
#include "pc/audio/audio_output.h"
#include "pc/machine.h"
#include "pc/terminal/terminal_host.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    pc::Machine machine;
    pc::SetCurrent(&machine);
    return pc::RunInTerminal(machine, [&] {
        // Opened inside the run, where whatever the audio libraries print stays off the screen.
        const pc::audio::AudioOutput audio(machine, music::MusicTimerTick);
        return app::RunProgram(args);
    });
}
