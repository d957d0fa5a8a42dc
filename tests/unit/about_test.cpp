/*
 * Checks the answers to `--help` and `--version`: which of the two a command line asks for, and
 * what the texts shown for them must contain. The first test runs a table of argument lists
 * through the parser; the second builds both texts for each of two program names and checks their
 * layout and wording.
 */
#include "app/about.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using app::AboutRequest;

TEST(AboutRequested, FirstOfTheTwoWordsExactlyAsWritten) {
    struct Case {
        std::vector<std::string> args;
        AboutRequest want;
    };
    const Case cases[] = {
        {{}, AboutRequest::kNone},
        {{"NOVGA", "NOSOUND"}, AboutRequest::kNone},
        {{"--help"}, AboutRequest::kHelp},
        {{"--version"}, AboutRequest::kVersion},
        {{"novga", "x", "--help"}, AboutRequest::kHelp},
        {{"--version", "--help"}, AboutRequest::kVersion},
        {{"--help", "--version"}, AboutRequest::kHelp},
        // Every other word stays ignored, as the options' words are.
        {{"--HELP"}, AboutRequest::kNone},
        {{"--Version"}, AboutRequest::kNone},
        {{"-h"}, AboutRequest::kNone},
        {{"-help"}, AboutRequest::kNone},
        {{"help"}, AboutRequest::kNone},
        {{"--help=1"}, AboutRequest::kNone},
        {{"--helpme"}, AboutRequest::kNone},
        {{"--vers"}, AboutRequest::kNone},
        {{" --help"}, AboutRequest::kNone},
        {{"--help --version"}, AboutRequest::kNone},
        {{"--", "NOVGA"}, AboutRequest::kNone},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets keep argument boundaries visible in a failure: one argument prints as [--help
        // --version], two as [--help][--version].
        for (const auto& a : c.args) shown += "[" + a + "]";
        EXPECT_EQ(app::AboutRequested(c.args), c.want) << shown;
    }
}

// Newlines are dropped and a final one adds no empty line, so "a\nb\n" gives two lines and their
// sizes count text alone.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(AboutTexts, NameTheProgramAndFitATerminal) {
    for (const std::string program : {"ravivozu", "ravivozu-vga"}) {
        const std::string help = app::HelpText(program);
        const std::vector<std::string> lines = Lines(help);
        // Must be an ASSERT: it leaves the test before lines[0] and help.back() would read from an
        // empty text.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "Usage: " + program + " [NOVGA] [NOSOUND]");
        EXPECT_NE(help.find("QRB-APP.FRM"), std::string::npos) << "where the form goes";
        EXPECT_NE(help.find(program + "(1)"), std::string::npos) << "its manual page";
        EXPECT_EQ(help.back(), '\n');
        // Counts bytes without the newline; exactly 80 still passes.
        for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;

        // In the example below, the optional group takes "1:", the next digit "1", and the rest
        // ".0.0~bpo12+1" up to the newline, after which more text may follow.
        const std::string version = app::VersionText(program);
        // The version as debian/changelog gives it, a rebuild's or a backport's too
        // ("1:1.0.0~bpo12+1").
        EXPECT_TRUE(std::regex_search(
            version, std::regex("^" + program + " ([0-9]+:)?[0-9][A-Za-z0-9.+~-]*\n")))
            << version;
    }
}

}  // namespace
