// RAVIVOZU: the membership application of Quorbel.
#include <string>
#include <vector>

#include "app/startup.h"
#include "pc/machine.h"
#include "pc/terminal/terminal_host.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    pc::Machine machine;
    pc::SetCurrent(&machine);
    return pc::RunInTerminal(machine, [&] { return app::RunProgram(args); });
}
