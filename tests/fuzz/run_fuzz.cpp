// Whole runs over random keystrokes. Every run must end as the rules make of its keys (0, or 255
// when a break is read), leave the form those keys give (laid out as its kind's form, complete
// under its final name or cut short under the working name, or none), show the phases once each
// in order, never put a byte on the page outside the places the phase on show writes to, and
// leave the music stopped.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/form_file.h"
#include "app/questionnaire.h"
#include "app/startup.h"
#include "assets/assets.h"
#include "music/music.h"
#include "pc/bios_keys.h"
#include "pc/cp437.h"
#include "pc/headless/headless_host.h"
#include "pc/machine.h"
#include "tests/unit/flow_scenario.h"
#include "ui/strings.h"

// The checks are no part of what the fuzzer should explore: only the program's own branches
// count as coverage.
#pragma clang attribute push(__attribute__((no_sanitize("coverage"))), apply_to = function)

namespace {

namespace fs = std::filesystem;
namespace keys = pc::keys;
using assets::Bytes;
using testing_support::kCredits;
using testing_support::kLastLine;
using testing_support::ReminderLine;

// The folder every run works in, made at start, and the one the fuzzer was started in, where
// it writes the input of a finding.
std::string folder, start_folder;

// Printable ASCII as it is, every other byte as \xNN: no byte of a run reaches the terminal.
std::string Escaped(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// What a finding says is a fixed text or a page as Dump shows it; the folder goes with the run.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "run_fuzz: %s\n", what.c_str());
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        std::fprintf(stderr, "run_fuzz: left in the folder: %s\n",
                     Escaped(entry.path().filename().string()).c_str());
    if (chdir(start_folder.c_str()) == 0) fs::remove_all(folder, ignored);
    std::fflush(stderr);
    std::abort();
}
void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// ---- the key stream ----

// Keys enough to get through any state the random part leaves: the prompt, the menu and the
// longest questionnaire (33 questions) take at most 35 Enters.
constexpr int kClosingEnters = 40;
// Longer inputs add nothing a shorter one cannot reach, and keep runs short.
constexpr std::size_t kMaxKeyBytes = 600;

// Extended keys, the arrows and Home and End twice as often; the last four carry the scan codes
// of Enter, Esc, Backspace and the space bar, as a keypad or an odd keyboard may send them.
constexpr auto kScans = [] {
    using namespace pc::keys;
    return std::array<std::uint8_t, 32>{
        kScanUp,   kScanDown,  kScanLeft, kScanRight, kScanHome, kScanEnd, kScanPgUp, kScanPgDn,
        kScanIns,  kScanDel,   kScanF1,   kScanF2,    kScanF3,   kScanF4,  kScanF5,   kScanF6,
        kScanF7,   kScanF8,    kScanF9,   kScanF10,   kScanF11,  kScanF12, kScanUp,   kScanDown,
        kScanLeft, kScanRight, kScanHome, kScanEnd,   0x1C,      0x01,     0x0E,      0x39};
}();

struct Key {
    std::uint16_t word = 0;
    bool is_break = false;
    int paste = 0;               // keys of one paste arrive together; 0 for a key on its own
    std::optional<pc::Time> at;  // a break that comes at this moment (or when its turn comes)
};

struct Script {
    std::vector<std::string> args;
    bool adlib = true;
    std::vector<Key> keys;
    bool timed_break = false;
};

// The first byte picks the options, the card and a timed break (its moment in the second);
// each following byte is a key, or a key and
// the byte after it. Enter, ordinary characters and Backspace come most often, so that random
// input gets through the menu and fills the questions.
Script Decode(const std::uint8_t* data, std::size_t size) {
    Script s;
    std::size_t i = 0;
    const auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    const std::uint8_t options = next();
    if (options & 0x01) s.args.push_back(options & 0x08 ? "novga" : "NOVGA");
    if (options & 0x02) s.args.push_back(options & 0x10 ? "NoSound" : "NOSOUND");
    if (options & 0x20) s.args.insert(s.args.begin(), "NOVGA=1");  // not an option
    s.adlib = !(options & 0x04);
    // A timed break at up to 51 s, any phase, in the place of a key from the first 256.
    std::optional<Key> timed;
    std::size_t timed_place = 0;
    if (options & 0x40) {
        timed = Key{0, true, 0, pc::Millis(200 * next())};
        timed_place = next();
    }
    const std::size_t end = std::min(size, kMaxKeyBytes + 1);
    const auto key = [&](std::uint16_t word) { s.keys.push_back({word, false, 0, {}}); };
    const auto printable = [](std::uint8_t b) {
        return static_cast<std::uint8_t>(0x20 + b % 0xE0);
    };
    int pastes = 0;
    while (i < end) {
        if (timed && s.keys.size() >= timed_place) {
            s.keys.push_back(*timed);
            timed.reset();
        }
        const std::uint8_t b = next();
        if (b < 0x30) {
            key(keys::kEnter);
        } else if (b < 0x8F) {
            key(keys::CharacterKey(static_cast<std::uint8_t>(0x20 + (b - 0x30))));
        } else if (b < 0xA0) {
            key(keys::kBackspace);
        } else if (b < 0xB0) {
            key(keys::CharacterKey(next()));  // any byte, code page 437 letters too
        } else if (b < 0xB8) {
            key(keys::kEsc);
        } else if (b < 0xC0) {
            key(keys::kSpace);
        } else if (b < 0xE0) {
            key(keys::Extended(kScans[b - 0xC0]));
        } else if (b < 0xE8) {
            key(keys::Extended(next()));  // any scan code, 0 too
        } else if (b < 0xF0) {
            key(pc::KeyWord(next() & 0x1F, 0));  // Ctrl+letter: Tab, Ctrl+H, Ctrl+M ...
        } else if (b < 0xF8) {
            // A few keys, or hundreds as a terminal's paste brings them: those the BIOS buffer
            // has no room for wait in the host's key queue.
            const int count = b < 0xF4 ? next() % 12 + 2 : 16 + next() * 2;
            ++pastes;
            for (int n = 0; n < count; ++n)
                s.keys.push_back({pc::KeyWord(printable(next()), 0), false, pastes, {}});
        } else if (b < 0xFC) {
            const std::uint16_t word = pc::KeyWord(printable(next()), 0);
            for (int n = 0; n < 60; ++n) key(word);  // past every field's limit
        } else if (b < 0xFE) {
            key(keys::kTab);
        } else if (b == 0xFE && next() < 0x20) {
            s.keys.push_back({0, true, 0, {}});
        } else {
            key(keys::kEnter);
        }
    }
    if (timed) s.keys.push_back(*timed);
    s.timed_break = options & 0x40;
    for (int n = 0; n < kClosingEnters; ++n) key(keys::kEnter);
    return s;
}

void Feed(const Script& s, pc::headless::HeadlessHost& host) {
    for (std::size_t n = 0; n < s.keys.size(); ++n) {
        const Key& k = s.keys[n];
        if (k.is_break && k.at) {
            host.BreakAt(*k.at);
        } else if (k.is_break) {
            host.Break();
        } else if (k.paste == 0) {
            host.Press(k.word);
        } else {
            std::string text;
            for (; n < s.keys.size() && s.keys[n].paste == k.paste; ++n)
                text.push_back(static_cast<char>(s.keys[n].word & 0xFF));
            --n;
            host.Paste(text);
        }
    }
}

// ---- the rules of the pages ----

struct KindRule {
    std::string_view word;  // after "Apply form for: "
    app::ApplicationKind kind;
    std::string_view framed;  // the section's name on its divider line
    std::string_view title;   // the section's title on the form screen
    std::size_t lines;        // of a complete form
};
constexpr std::string_view kGeneralFramed = "/ General Information /";
constexpr std::string_view kGeneralTitle = " \xF9General Information\xF9 ";
const KindRule kKinds[] = {
    {"Coder ", app::Coder, "/ Coder Information /",
     "  \xF9"
     "Coder Information\xF9  ",
     38},
    {"DistSite", app::DistSite, "/ DistSite Information /",
     " \xF9"
     "DistSite Information\xF9",
     43},
    {"Artist ", app::Artist, "/ Artist Information /",
     "  \xF9"
     "Artist Information\xF9 ",
     33},
    {"Writer ", app::Writer, "/ Writer Information /",
     "  \xF9"
     "Writer Information\xF9 ",
     32},
};
const KindRule* RuleOf(app::ApplicationKind kind) {
    for (const KindRule& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

std::string Divider(std::string_view framed) {
    std::string line = std::string(26, '\xC4') + '\xFE' + std::string(framed) + '\xFE';
    return line + std::string(76 - line.size(), '\xC4');
}

std::string Title(std::string_view text) {
    return ui::TitleCase(ui::BoundedString(text)).str();
}

// What row 22 shows for a question.
std::string Shown(const app::Question& q) {
    return (q.limit == 49 ? "" : "Type your ") + Title(q.text);
}

// The questions of a kind's form in the order they are asked (all kinds when none is known).
std::vector<app::Question> QuestionsOf(std::optional<app::ApplicationKind> kind) {
    std::vector<app::Question> all;
    const auto add = [&](app::FormSection section) {
        for (const app::Question& q : app::SectionQuestions(section)) all.push_back(q);
    };
    add(app::General);
    for (const KindRule& k : kKinds)
        if (!kind || *kind == k.kind) add(app::SectionOf(k.kind));
    all.push_back(app::ClosingQuestion);
    return all;
}

std::string RowText(const pc::TextPage& page, int y, int from, int to) {
    std::string s;
    for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(page[pc::CellOffset(x, y)]));
    return s;
}

// The page as a finding shows it: characters, then attributes, a row a line.
std::string Dump(const pc::TextPage& page) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int y = 1; y <= pc::kRows; ++y) {
        for (int x = 1; x <= pc::kColumns; ++x) {
            const std::uint8_t c = page[pc::CellOffset(x, y)];
            out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
        }
        out += ' ';
        for (int x = 1; x <= pc::kColumns; ++x) {
            const std::uint8_t a = page[pc::CellOffset(x, y) + 1];
            out += kHex[a >> 4];
            out += kHex[a & 15];
        }
        out += '\n';
    }
    return out;
}

bool SameCells(const pc::TextPage& page, Bytes image, int y, int from, int to) {
    const int a = pc::CellOffset(from, y), b = pc::CellOffset(to, y) + 2;
    return std::equal(page.begin() + a, page.begin() + b, image.begin() + a);
}
bool SameRows(const pc::TextPage& page, Bytes image, int first, int last) {
    for (int y = first; y <= last; ++y)
        if (!SameCells(page, image, y, 1, pc::kColumns)) return false;
    return true;
}
bool Filled(const pc::TextPage& page, int first_row, int last_row, std::uint8_t c,
            std::uint8_t attr) {
    for (int i = pc::CellOffset(1, first_row); i < pc::CellOffset(1, last_row + 1); i += 2)
        if (page[i] != c || page[i + 1] != attr) return false;
    return true;
}
bool AttrIs(const pc::TextPage& page, int y, int from, int to, std::uint8_t attr) {
    for (int x = from; x <= to; ++x)
        if (page[pc::CellOffset(x, y) + 1] != attr) return false;
    return true;
}

// Walks the frames of one run: each must be a page that a phase shows, and the phases come in
// order (intro, menu, form, exit, credits; a blank page may stand between any two).
class PageRules {
  public:
    PageRules(std::optional<app::ApplicationKind> kind, std::uint8_t start_attr)
        : kind_(kind), start_attr_(start_attr), questions_(QuestionsOf(kind)) {}

    enum Phase { kIntro, kMenu, kForm, kExit, kCredits };

    void Check(const pc::headless::Frame& f) {
        int phase;
        std::string why;
        // No phase shows a blank page between two pictures of its own.
        if (Filled(f.page, 1, 25, ' ', start_attr_)) {
            left_ = true;
            return;
        }
        if (IsIntro(f.page, why)) {
            phase = kIntro;
        } else if (IsMenu(f.page, why)) {
            phase = kMenu;
        } else if (IsForm(f.page, why)) {
            phase = kForm;
        } else if (SameRows(f.page, assets::ExitScreen(), 1, 24) &&
                   Filled(f.page, 25, 25, ' ', start_attr_)) {
            phase = kExit;
        } else if (RowText(f.page, 1, 1, 28) == " \xFE Thanx for Using RAVIVOZU;") {
            phase = kCredits;
        } else {
            Fail("frame at " + std::to_string(f.at) + ": no phase shows this page" +
                 (why.empty() ? "" : " (" + why + ")") + "\n" + Dump(f.page));
        }
        if (phase < phase_ || (phase == phase_ && left_))
            Fail("frame at " + std::to_string(f.at) + ": phase " + std::to_string(phase) +
                 " after phase " + std::to_string(phase_));
        phase_ = phase;
        left_ = false;
        seen_ |= 1u << phase;
    }
    bool Seen(Phase phase) const { return seen_ & (1u << phase); }

  private:
    bool IsIntro(const pc::TextPage& page, std::string& why) const {
        const Bytes pictures[] = {assets::IntroScreen1(), assets::IntroScreen2(),
                                  assets::IntroScreen3(), assets::IntroScreen4()};
        if (std::none_of(std::begin(pictures), std::end(pictures),
                         [&](Bytes p) { return SameRows(page, p, 1, 19); }))
            return false;
        // Below the picture only the prompt, in one of its frames, on a blank page.
        const int at = pc::CellOffset(31, 20);
        const Bytes frames = assets::PromptFrames();
        bool prompt = Filled(page, 20, 20, ' ', start_attr_);
        for (std::size_t k = 0; !prompt && k < 17; ++k)
            prompt = std::equal(frames.begin() + 42 * k, frames.begin() + 42 * k + 42,
                                page.begin() + at);
        for (int x = 1; x <= pc::kColumns; ++x) {
            const int i = pc::CellOffset(x, 20);
            if ((x < 31 || x > 51) && (page[i] != ' ' || page[i + 1] != start_attr_))
                prompt = false;
        }
        if (!prompt || !Filled(page, 21, 25, ' ', start_attr_)) why = "intro: below the picture";
        return why.empty();
    }

    bool IsMenu(const pc::TextPage& page, std::string& why) const {
        const Bytes menu = assets::MenuScreen();
        if (!SameRows(page, menu, 1, 24)) return false;
        struct Item {
            std::string_view text;
            int x;
        };
        constexpr Item kItems[] = {{" APPLY AS CODER ", 5},
                                   {" APPLY AS DISTSITE ", 22},
                                   {" APPLY AS ARTIST ", 42},
                                   {" APPLY AS WRITER ", 60}};
        bool item_column[pc::kColumns + 1] = {};
        int highlighted = 0;
        for (const Item& item : kItems) {
            const int last = item.x + static_cast<int>(item.text.size()) - 1;
            std::fill(item_column + item.x, item_column + last + 1, true);
            if (SameCells(page, menu, 25, item.x, last)) continue;  // not drawn yet
            const std::uint8_t attr = page[pc::CellOffset(item.x, 25) + 1];
            if (RowText(page, 25, item.x, last) != item.text ||
                !AttrIs(page, 25, item.x, last, attr) || (attr != 0x1F && attr != 0x08))
                why = "menu: an item";
            highlighted += attr == 0x1F;
        }
        if (highlighted > 1) why = "menu: two items highlighted";
        for (int x = 1; x <= pc::kColumns; ++x)
            if (!item_column[x] && !SameCells(page, menu, 25, x, x))
                why = "menu: bottom row outside the items";
        return why.empty();
    }

    bool IsForm(const pc::TextPage& page, std::string& why) {
        const Bytes form = assets::FormScreen();
        if (!SameRows(page, form, 1, 19)) return false;
        if (!SameRows(page, form, 23, 23) || !Filled(page, 24, 25, 0, 0))
            why = "form: rows 23 to 25";
        // Row 20: the section title, the general one first, then the kind's.
        if (!SameCells(page, form, 20, 1, 28) || !SameCells(page, form, 20, 52, 80))
            why = "form: row 20 outside the title";
        if (!SameCells(page, form, 20, 29, 51)) {
            const std::string title = RowText(page, 20, 29, 51);
            int stage = title == kGeneralTitle ? 1 : 0;
            for (const KindRule& k : kKinds)
                if (title == k.title && (!kind_ || *kind_ == k.kind)) stage = 2;
            if (stage == 0 || !AttrIs(page, 20, 29, 51, 0x30)) why = "form: the title";
            if (stage < title_stage_) why = "form: the general title after the kind's";
            title_stage_ = std::max(title_stage_, stage);
        }
        // Row 22: a question of this form in 3Bh from column 17; only the one question longer
        // than the row's 50 places reaches column 67.
        std::optional<app::Question> question;
        if (!SameCells(page, form, 22, 1, 16) || !SameCells(page, form, 22, 68, 80))
            why = "form: row 22 outside the question";
        if (!SameCells(page, form, 22, 17, 66)) {
            std::string shown = RowText(page, 22, 17, 66);
            shown.erase(shown.find_last_not_of(' ') + 1);
            for (const app::Question& q : questions_)
                if (!shown.empty() && Shown(q).substr(0, 50) == shown) question = q;
            if ((!shown.empty() && !question) || !AttrIs(page, 22, 17, 66, 0x3B))
                why = "form: the question";
        }
        if (!SameCells(page, form, 22, 67, 67)) {
            bool long_question = false;
            for (const app::Question& q : questions_)
                long_question |=
                    Shown(q).size() > 50 &&
                    page[pc::CellOffset(67, 22)] == static_cast<std::uint8_t>(Shown(q)[50]);
            if (!long_question || !AttrIs(page, 22, 67, 67, 0x3B)) why = "form: column 67";
        }
        // Row 21: from column 16 the answer, the spinner behind it, then the empty field.
        if (!SameCells(page, form, 21, 1, 15) || !SameCells(page, form, 21, 67, 80))
            why = "form: row 21 outside the field";
        // Column 16 keeps the picture until the first field is drawn.
        if (!SameCells(page, form, 21, 17, 66)) {
            const bool first_cell_drawn = !SameCells(page, form, 21, 16, 16);
            std::string field = RowText(page, 21, 16, 66);
            if (!first_cell_drawn) field[0] = ' ';
            const std::size_t spinner = field.find('\x04');
            if (spinner != std::string::npos &&
                field.find_first_not_of(' ', spinner + 1) != std::string::npos)
                why = "form: text behind the spinner";
            if (std::any_of(field.begin(), field.end(), [](char c) {
                    return c != '\x04' && static_cast<std::uint8_t>(c) < 0x20;
                }))
                why = "form: a control character in the field";
            field.erase(field.find_last_not_of(' ') + 1);
            if (question && field.size() > question->limit + 1u)
                why = "form: answer past its limit";
            if (!AttrIs(page, 21, 17, 66, 0x3F) ||
                (first_cell_drawn && !AttrIs(page, 21, 16, 16, 0x3F)))
                why = "form: the field's colour";
        } else if (!SameCells(page, form, 21, 16, 16)) {
            why = "form: the field drawn before its row was cleared";
        }
        return why.empty();
    }

    std::optional<app::ApplicationKind> kind_;
    std::uint8_t start_attr_;
    std::vector<app::Question> questions_;
    int phase_ = -1;     // none yet
    bool left_ = false;  // a blank page followed the last picture
    unsigned seen_ = 0;
    int title_stage_ = 0;
};

// ---- the form file ----

std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    return names;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One line of the layout: a fixed text, or a question and its answer.
struct LayoutLine {
    std::string fixed;
    std::optional<app::Question> question;
    std::string head() const {  // what a question line holds before its answer
        const std::string title = Title(question->text);
        return std::string(title.size() < 40 ? 40 - title.size() : 0, ' ') + title + ":   ";
    }
};

std::vector<LayoutLine> Layout(const KindRule& kind) {
    std::vector<LayoutLine> layout;
    for (std::string_view logo : app::FormLogo)
        layout.push_back({"         " + std::string(logo), {}});
    layout.push_back({"Apply form for: " + std::string(kind.word), {}});
    layout.push_back({Divider(kGeneralFramed), {}});
    for (const app::Question& q : app::SectionQuestions(app::General)) layout.push_back({"", q});
    layout.push_back({Divider(kind.framed), {}});
    for (const app::Question& q : app::SectionQuestions(app::SectionOf(kind.kind)))
        layout.push_back({"", q});
    layout.push_back({"", app::ClosingQuestion});
    layout.push_back({std::string(76, '\xC4'), {}});
    layout.push_back({"<EOF>", {}});
    return layout;
}

// Checks a form against its kind's layout, whatever the answers; a form cut short by a break
// may end after any line or inside a question line, right after the question. Returns the kind
// that line 6 names.
app::ApplicationKind CheckForm(const std::string& text, bool complete) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    const std::string rest = text.substr(at);
    Check(lines.size() >= 6, "form: no head");
    const KindRule* kind = nullptr;
    for (const KindRule& k : kKinds)
        if (lines[5] == "Apply form for: " + std::string(k.word)) kind = &k;
    Check(kind != nullptr, "form: line 6 names no kind");
    const std::vector<LayoutLine> layout = Layout(*kind);
    if (complete) {
        Check(lines.size() == kind->lines && lines.size() == layout.size() && rest.empty(),
              "form: not the line count of its kind");
    } else {
        Check(lines.size() < layout.size(), "form: a cut form is too long");
        Check(
            rest.empty() || (layout[lines.size()].question && rest == layout[lines.size()].head()),
            "form: cut elsewhere than after a question");
    }
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const LayoutLine& l = layout[n];
        if (!l.question) {
            if (lines[n] != l.fixed) Fail("form: line " + std::to_string(n + 1));
            continue;
        }
        const std::string head = l.head();
        if (!lines[n].starts_with(head)) Fail("form: question line " + std::to_string(n + 1));
        const std::string answer = lines[n].substr(head.size());
        if (answer.size() > l.question->limit)
            Fail("form: answer past its limit, line " + std::to_string(n + 1));
        if (std::any_of(answer.begin(), answer.end(),
                        [](char c) { return static_cast<std::uint8_t>(c) < 0x20; }))
            Fail("form: a control character in line " + std::to_string(n + 1));
        if (Title(answer) != answer)
            Fail("form: answer not title-cased, line " + std::to_string(n + 1));
    }
    return kind->kind;
}

// The abbreviation without its outer spaces, the suffix, and a to z in upper case.
std::string FinalName(std::string typed) {
    typed.erase(typed.find_last_not_of(' ') + 1);
    typed.erase(0, std::min(typed.find_first_not_of(' '), typed.size()));
    typed += "-APP.FRM";
    for (char& c : typed)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return typed;
}

// A final name that would leave the folder, begin hidden, hold a second dot or a character DOS
// and FAT names refuse: the form keeps its working name.
bool KeepsTheWorkingName(const std::string& name) {
    if (name.front() == '.' || std::count(name.begin(), name.end(), '.') > 1) return true;
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<std::uint8_t>(c);
        return byte < 0x20 || byte == 0x7F ||
               std::string_view("*?\"<>|:\\/").find(c) != std::string_view::npos;
    });
}

// ---- what the keys must give ----

// The course of a run as the rules make it of the keys: the prompt reads one byte at a time
// until Enter; the menu moves on the scan codes of extended keys and ends on Enter, Space or
// Esc; each field edits until Enter or Esc. A flush after the prompt and after the menu drops
// what was pasted together with the key that ended them and is in the BIOS buffer. A break ends
// the run when the program next reads.
struct Outcome {
    int code = 0;
    app::ApplicationKind kind = app::Cancelled;
    std::vector<std::string> answers;  // as typed, every confirmed one
};

Outcome Foresee(const Script& s) {
    // The bytes ConsoleReadKey hands out: each key's character, then an extended key's scan
    // code (none for a scan code of 0).
    struct Byte {
        std::size_t key;
        std::uint8_t value;
    };
    std::vector<Byte> bytes;
    for (std::size_t n = 0; n < s.keys.size(); ++n) {
        if (s.keys[n].at) continue;  // when it is seen is the host's matter, not the rules'
        const std::uint8_t character = s.keys[n].word & 0xFF, scan = s.keys[n].word >> 8;
        bytes.push_back({n, character});
        if (!s.keys[n].is_break && character == 0 && scan != 0) bytes.push_back({n, scan});
    }
    struct Broken {};
    std::size_t at = 0;
    const auto read = [&]() -> std::uint8_t {
        if (at == bytes.size()) Fail("the closing Enters do not end the run");
        if (s.keys[bytes[at].key].is_break) throw Broken{};
        return bytes[at++].value;
    };
    // The flush empties the BIOS buffer, which the host fills from its queue 15 keys at a time,
    // each time the program finds it empty: of a longer paste, the keys behind that fill come
    // after the flush. A paste's keys have a byte each.
    const auto flush = [&] {
        const int paste = s.keys[bytes[at - 1].key].paste;
        if (paste == 0) return;
        std::size_t first = at - 1;
        while (first > 0 && s.keys[bytes[first - 1].key].paste == paste) --first;
        constexpr std::size_t kFill = 15;  // the keys the BIOS buffer holds
        const std::size_t fill_end = first + ((at - 1 - first) / kFill + 1) * kFill;
        while (at < fill_end && at < bytes.size() && s.keys[bytes[at].key].paste == paste) ++at;
    };

    Outcome o;
    try {
        while (read() != 0x0D) {
        }
        flush();
        int choice = 1;
        for (std::uint8_t b; (b = read()) != 0x0D && b != 0x20;) {
            if (b == 0x1B) {
                choice = 0;
                break;
            }
            if (b != 0) continue;
            switch (read()) {
                case keys::kScanUp:
                case keys::kScanLeft:
                    choice = std::max(choice - 1, 1);
                    break;
                case keys::kScanDown:
                case keys::kScanRight:
                    choice = std::min(choice + 1, 4);
                    break;
                case keys::kScanHome:
                    choice = 1;
                    break;
                case keys::kScanEnd:
                    choice = 4;
                    break;
                default:
                    break;
            }
        }
        flush();
        o.kind = static_cast<app::ApplicationKind>(choice);
        if (o.kind == app::Cancelled) return o;
        for (const app::Question& q : QuestionsOf(o.kind)) {
            std::string answer;
            for (std::uint8_t b; (b = read()) != 0x0D && b != 0x1B;) {
                if (b == 0) {
                    read();  // the scan code, or the next key's character after a scan code of 0
                } else if (b == 0x08) {
                    if (!answer.empty()) answer.pop_back();
                } else if (b >= 0x20 && answer.size() < q.limit) {
                    answer.push_back(static_cast<char>(b));
                }
            }
            o.answers.push_back(answer);
        }
    } catch (const Broken&) {
        o.code = 255;
    }
    return o;
}

// The form the outcome leaves on disk: whole after the last answer, or cut short right after
// the question a break came in.
std::string FormOf(const Outcome& o) {
    std::string text;
    std::size_t answered = 0;
    for (const LayoutLine& l : Layout(*RuleOf(o.kind))) {
        if (!l.question) {
            text += l.fixed + "\r\n";
        } else if (answered < o.answers.size()) {
            text += l.head() + Title(o.answers[answered++]) + "\r\n";
        } else {
            return text + l.head();
        }
    }
    return text;
}

std::string PageText(const pc::TextPage& page) {
    std::string s;
    for (int i = 0; i < pc::kPageBytes; i += 2) s.push_back(static_cast<char>(page[i]));
    return s;
}

// ---- one run ----

void CheckRun(const std::uint8_t* data, std::size_t size) {
    testing_support::LoggingChip card;
    pc::Machine machine;
    pc::headless::HeadlessHost host(machine);
    host.on_timer_tick = [](std::int64_t) { music::MusicTimerTick(); };
    const Script script = Decode(data, size);
    Feed(script, host);
    const Outcome expected = Foresee(script);
    if (script.adlib) machine.fm = &card;
    pc::SetCurrent(&machine);
    const std::uint8_t start_attr = machine.page[1] & 0x7F;

    int code = -1;
    try {
        code = app::RunProgram(script.args);
    } catch (const pc::headless::ScriptExhausted& e) {
        Fail("the run still waited for a key after " + std::to_string(kClosingEnters) +
             " closing Enters, at " + std::to_string(e.at));
    }
    // It ended: by the exit, or by the break, as the keys have it. A timed break is seen
    // whenever the program next writes or reads, so it may end the run with 255 anywhere.
    const bool timed_break = script.timed_break && code == 255;
    if (code != expected.code && !timed_break)
        Fail("exit code " + std::to_string(code) + ", the keys give " +
             std::to_string(expected.code));
    if (code == 255) Check(PageText(machine.page).find("^C") != std::string::npos, "no ^C");

    // The frames of the run itself; the wait below adds more.
    const std::size_t run_frames = host.frames().size();

    // The music is over: no tick reaches the card any more.
    card.writes.clear();
    host.idle_limit = pc::Millis(3'600'000);  // however early the keys ran out
    host.WaitUntil(host.Now() + pc::Millis(1000));
    Check(card.writes.empty(), "music still plays after the run");

    // No form after a cancel or without an abbreviation; otherwise one, holding the answers,
    // complete under its final name or cut short under the working name.
    const std::vector<std::string> names = FolderNames();
    std::optional<app::ApplicationKind> kind;
    if (expected.kind != app::Cancelled) kind = expected.kind;
    const bool whole = expected.code == 0;  // the keys answer every question
    const bool none = !kind || (whole && expected.answers[1].empty());
    const std::string foreseen = kind ? FormOf(expected) : "";
    const auto differs = [&](const std::string& form) {
        std::size_t line = 1;
        for (std::size_t n = 0;
             n < std::min(form.size(), foreseen.size()) && form[n] == foreseen[n]; ++n)
            line += form[n] == '\n';
        Fail("form line " + std::to_string(line) + " is not what the keys give");
    };
    if (names.empty()) {
        // A timed break may come before the choice.
        Check(none || (timed_break && !app::FormKept), "no form where one belongs");
        Check(!app::FormKept, "a kept form is missing");
    } else {
        Check(!none || timed_break, "a form where none belongs");
        Check(names.size() == 1 && kind, "not one form");
        const std::string& name = names[0];
        const std::string form = ReadFile(name);
        const bool working = name == app::WorkingFormName;
        if (app::FormKept) {
            // Complete, whether the run ended at the exit or a timed break came in it.
            Check(whole, "a kept form the keys never complete");
            Check(CheckForm(form, true) == *kind, "a form of another kind");
            if (form != foreseen) differs(form);
            const std::string final_name = FinalName(expected.answers[1]);
            Check(app::FinalFormName == final_name, "final name not the abbreviation's");
            Check(working == KeepsTheWorkingName(final_name), "form under the wrong name");
            Check(working || name == pc::Cp437ToUtf8(final_name), "form under the wrong name");
        } else {
            Check(code == 255 && working, "a cut form without a break, or under another name");
            Check(CheckForm(form, false) == *kind, "a form of another kind");
            // Cut where the keys' own break cuts it, or anywhere earlier by a timed one.
            if (timed_break ? !foreseen.starts_with(form) : form != foreseen) differs(form);
        }
    }

    PageRules rules(kind, start_attr);
    // A fade changes the colours alone; the page is checked once for each change.
    const pc::TextPage* checked = nullptr;
    for (std::size_t n = 0; n < run_frames; ++n) {
        const pc::headless::Frame& f = host.frames()[n];
        if (checked && *checked == f.page) continue;
        rules.Check(f);
        checked = &f.page;
    }
    // The prompt and the exit wait long enough to be seen, and a form is filled on its screen
    // (though a timed break may end the run before that screen has lasted a frame).
    Check(rules.Seen(PageRules::kIntro), "no intro");
    Check(code != 0 || (rules.Seen(PageRules::kExit) && rules.Seen(PageRules::kCredits)),
          "no exit");
    Check(names.empty() || rules.Seen(PageRules::kForm) || timed_break,
          "a form without its screen");

    // The credits, with the reminder when a form was kept, and nothing else.
    if (code == 0) {
        std::vector<std::string> rows(std::begin(kCredits), std::end(kCredits));
        // It names the form where it is: under its working name when the final one was not
        // taken.
        const bool renamed = !names.empty() && names[0] != app::WorkingFormName;
        const std::string kept_name =
            renamed ? app::FinalFormName.str() : std::string(app::WorkingFormName);
        if (app::FormKept) rows.push_back(ReminderLine(kept_name));
        rows.push_back(kLastLine);
        std::string expected;
        for (const std::string& r : rows) expected += (r + std::string(80, ' ')).substr(0, 80);
        expected.resize(2000, ' ');
        Check(PageText(machine.page) == expected, "the credits");
    }

    // What the run left in the process stays: the next run must start afresh by itself.
    pc::SetCurrent(nullptr);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
}

}  // namespace

#pragma clang attribute pop

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One folder of our own for the whole session, the current folder of every run.
    start_folder = fs::current_path().string();
    folder = (fs::temp_directory_path() / "ravivozu-run-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) Fail("no folder to run in");
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckRun(data, size);
    return 0;
}
