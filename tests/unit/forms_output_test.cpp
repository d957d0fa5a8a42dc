#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"
#include "review/form_folder.h"
#include "review/form_table.h"
#include "review/shown_text.h"

using namespace review;

namespace {

// C0 controls but the line end, DEL and C1 controls: what a terminal acts on.
bool ActsOnATerminal(char32_t c) {
    return (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F);
}

std::vector<char32_t> CodePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    while (!utf8.empty()) out.push_back(pc::TakeUtf8CodePoint(utf8));
    return out;
}

TEST(FormsShow, EveryByteAsTheGlyphTheProgramShows) {
    std::string line;
    for (int b = 0; b < 256; ++b)
        if (b != '\n') line += static_cast<char>(b);
    const std::string shown = ShownText(line + "\r\n" + line);
    std::vector<char32_t> expected;
    for (int round = 0; round < 2; ++round) {
        for (unsigned char b : line) expected.push_back(pc::Cp437ToUnicode(b));
        expected.push_back('\n');
    }
    const std::vector<char32_t> got = CodePoints(shown);
    EXPECT_EQ(got, expected);
    for (char32_t c : got) EXPECT_FALSE(ActsOnATerminal(c)) << static_cast<std::uint32_t>(c);
}

TEST(FormsShow, FileNamesShowEveryCharacter) {
    struct Case {
        std::string name, shown;
    };
    const Case cases[] = {
        {"AB-APP.FRM", "AB-APP.FRM"},
        {"éü-APP.FRM", "éü-APP.FRM"},
        {"\x1B]2;x\a.FRM", "␛]2;x␇.FRM"},
        {"a\x7F\tb", "a␡␉b"},
        {"\xC2\x9B"
         "2J",
         "\uFFFD2J"},  // U+009B, CSI
        {"\x9B"
         "2J\xFF",
         "\uFFFD2J\uFFFD"},                          // not UTF-8
        {"evil\u202Emrf.FRM", "evil\uFFFDmrf.FRM"},  // reads backwards from there
    };
    for (const Case& c : cases) EXPECT_EQ(VisibleName(c.name), c.shown) << c.shown;
}

// Cells that a spreadsheet takes for formulas are kept as text; quotes and commas are quoted.
TEST(FormsExport, CellsAreKeptAsTheirText) {
    FormFile file;
    file.name = "EB-APP.FRM";
    file.form.is_form = true;  // of a kind it does not say, so the general questions alone
    std::vector<std::optional<std::string>> answers(17);
    answers[0] = "=1+1";
    answers[2] = "Say \"Hi\", Then Go";
    answers[3] = "'Quoted'";
    answers[4] = "-5";
    answers[5] = "@Home";
    answers[6] =
        "\x9B"
        "2K";
    file.form.answers = answers;
    const std::string csv = CsvText({file});
    const std::string row = csv.substr(csv.find("\r\n") + 2);
    EXPECT_EQ(row.substr(0, row.find(",,,")),
              "EB-APP.FRM,,unfinished," + FileTime(file.time) +
                  ",'=1+1,,\"Say \"\"Hi\"\", Then Go\",''Quoted','-5,'@Home,¢2K");
    const std::string json = JsonText({file});
    EXPECT_NE(json.find("\"Handle.\": \"=1+1\", \"2 Letter Abbreviation.\": null, \"Real Name.\": "
                        "\"Say \\\"Hi\\\", Then Go\""),
              std::string::npos)
        << json;
    EXPECT_EQ(json.find("\"Languages you Program.\": \""), std::string::npos);
}

// A file a run has only just begun, with not a byte in it, is listed and exported as empty.
TEST(FormsList, AnEmptyFileIsAnEmptyForm) {
    FormFile file;
    file.name = "QRB-AP2.FRM";
    file.form = app::ReadFormBytes("");
    const std::string list = ListText({file});
    EXPECT_TRUE(list.starts_with("QRB-AP2.FRM  -  -  -  empty  ")) << list;
    const std::string csv = CsvText({file});
    EXPECT_TRUE(csv.substr(csv.find("\r\n") + 2).starts_with("QRB-AP2.FRM,,empty,")) << csv;
    EXPECT_NE(JsonText({file}).find("\"State\": \"empty\""), std::string::npos);
}

}  // namespace
