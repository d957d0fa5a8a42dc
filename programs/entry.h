#pragma once
// What the entries share: `ravivozu` (ravivozu.cpp) chooses its host from where it was started,
// `ravivozu-vga` (ravivozu_vga.cpp) always opens the window; main.cpp starts either.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace entry {

// The program's name, as its help and version texts give it.
extern const std::string_view kProgram;

// Runs the program on the host the entry chooses and gives its exit code. `with_sound` is the
// run with its sound output open.
int RunOnChosenHost(pc::Machine& machine, const std::vector<std::string>& args,
                    const std::function<int()>& with_sound);

// The run as a door for a board's caller (door.cpp).
int RunAsDoor(pc::Machine& machine, const std::vector<std::string>& args);

// The run in the window, and its form printed if it could not be saved.
int RunInWindow(pc::Machine& machine, const std::function<int()>& with_sound);

// A form that could not be saved is printed once the screen is the shell's again, so that the
// candidate's answers are not lost.
void PrintUnsavedForm();

}  // namespace entry
