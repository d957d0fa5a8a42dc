#pragma once
// What the program says about itself when asked on the command line: `--help` and
// `--version`, the only words besides the options that are not ignored.
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class AboutRequest { kNone, kHelp, kVersion };

// The first of `--help` and `--version` among the words, each compared exactly and as a
// whole word; kNone when neither is there, so the run goes ahead.
AboutRequest AboutRequested(const std::vector<std::string>& args);

// The texts, for the program called `program` (ravivozu or ravivozu-vga).
std::string HelpText(std::string_view program);
std::string VersionText(std::string_view program);

}  // namespace app
