// What the forms reader writes, over files of any name and any bytes (a folder anyone could drop
// files in, a disk from anywhere): the list, the shown text, the problems, the CSV and the JSON
// are valid UTF-8 with nothing a terminal acts on, and the CSV and the JSON read back, by a
// reader of those formats, as the names and answers of the forms, one row an object a form.
//
// The input: a byte for the length of the first file's name, the name, a byte for where its
// bytes end and the second file's begin (its name the first's reversed), and the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/cp437.h"
#include "review/form_table.h"
#include "review/shown_text.h"

namespace {

// A finding names the check's line.
void Check(bool ok, int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "%s: check at line %d failed\n", __FILE__, line);
    std::abort();
}

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF. Returns the characters.
std::u32string Decoded(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int more = b < 0x80                ? 0
                         : b >= 0xC2 && b < 0xE0 ? 1
                         : b >= 0xE0 && b < 0xF0 ? 2
                         : b >= 0xF0 && b < 0xF5 ? 3
                                                 : -1;
        Check(more >= 0 && i + static_cast<std::size_t>(more) < text.size());
        char32_t c = more == 0 ? b : b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            Check((next & 0xC0) == 0x80);
            c = c << 6 | (next & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        Check(c >= kLeast[more] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
        out += c;
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

// Nothing a terminal acts on: no C0 control but the line ends, no DEL, no C1 control, none of
// the controls of text direction.
void CheckShowable(std::string_view text, bool cr_allowed = false) {
    for (const char32_t c : Decoded(text)) {
        Check(c >= 0x20 || c == '\n' || (cr_allowed && c == '\r'));
        Check(c < 0x7F || c > 0x9F);
        Check(c != 0x061C && c != 0x200E && c != 0x200F && !(c >= 0x202A && c <= 0x202E) &&
              !(c >= 0x2066 && c <= 0x2069));
    }
}

// RFC 4180: rows end in CR LF, a quoted field doubles its quotes.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> row;
        for (;;) {
            std::string cell;
            if (i < text.size() && text[i] == '"') {
                for (++i;; ++i) {
                    Check(i < text.size());
                    if (text[i] != '"') {
                        cell += text[i];
                    } else if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                    Check(text[i] != '"' && text[i] != '\n');
                    cell += text[i++];
                }
            }
            row.push_back(cell);
            Check(i < text.size());
            if (text[i] == ',') {
                ++i;
                continue;
            }
            Check(text.substr(i, 2) == "\r\n");
            i += 2;
            break;
        }
        rows.push_back(row);
    }
    return rows;
}

// JSON as RFC 8259 has it, as far as the reader writes it: an array of objects whose values are
// strings or null. Keys and values in order.
struct JsonReader {
    std::string_view text;
    std::size_t i = 0;

    void Space() {
        while (i < text.size() &&
               (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r'))
            ++i;
    }
    void Expect(char c) {
        Space();
        Check(i < text.size() && text[i] == c);
        ++i;
    }
    bool Next(char c) {
        Space();
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    static void Append(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    std::string String() {
        Expect('"');
        std::string out;
        for (;;) {
            Check(i < text.size());
            const char c = text[i++];
            if (c == '"') return out;
            Check(static_cast<unsigned char>(c) >= 0x20);
            if (c != '\\') {
                out += c;
                continue;
            }
            Check(i < text.size());
            const char e = text[i++];
            const std::string_view simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
            if (const std::size_t k = simple.find(e); k != std::string_view::npos) {
                out += meaning[k];
                continue;
            }
            Check(e == 'u' && i + 4 <= text.size());
            char32_t code = 0;
            for (int k = 0; k < 4; ++k) {
                const char h = text[i++];
                const std::string_view digits = "0123456789abcdef";
                const std::size_t d = digits.find(h >= 'A' && h <= 'F' ? h - 'A' + 'a' : h);
                Check(d != std::string_view::npos);
                code = code << 4 | static_cast<char32_t>(d);
            }
            Check(code < 0xD800 || code > 0xDFFF);  // the reader never writes a pair
            Append(out, code);
        }
    }
    std::optional<std::string> Value() {
        Space();
        if (text.substr(i, 4) == "null") {
            i += 4;
            return std::nullopt;
        }
        return String();
    }
    using Object = std::vector<std::pair<std::string, std::optional<std::string>>>;
    std::vector<Object> Array() {
        std::vector<Object> objects;
        Expect('[');
        if (Next(']')) return objects;
        do {
            Object object;
            Expect('{');
            if (!Next('}')) {
                do {
                    std::string key = String();
                    Expect(':');
                    object.emplace_back(std::move(key), Value());
                } while (Next(','));
                Expect('}');
            }
            objects.push_back(std::move(object));
        } while (Next(','));
        Expect(']');
        Space();
        Check(i == text.size());
        return objects;
    }
};

// A cell as a spreadsheet must get it: a ' before what it would take for a formula.
std::string CsvCellOf(std::string text) {
    if (!text.empty() && std::string_view("=+-@'").find(text.front()) != std::string_view::npos)
        text.insert(0, "'");
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const auto take = [&](std::size_t n) {
        const std::string_view part = in.substr(0, n);
        in.remove_prefix(part.size());
        return part;
    };
    const std::string_view length = take(1);
    const std::string name(take(length.empty() ? 0 : static_cast<unsigned char>(length[0]) % 64));
    const std::string_view cut = take(1);
    const std::size_t first_size =
        cut.empty() ? in.size() : static_cast<unsigned char>(cut[0]) * 16;

    std::vector<review::FormFile> files(2);
    files[0].name = files[0].path = name;
    files[1].name = files[1].path = std::string(name.rbegin(), name.rend()) + ".FRM";
    files[0].bytes = take(first_size);
    files[1].bytes = in;
    for (review::FormFile& file : files) {
        file.time.tv_sec = 1'700'000'000;
        file.form = app::ReadFormBytes(file.bytes);
    }

    const std::string list = review::ListText(files), csv = review::CsvText(files),
                      json = review::JsonText(files);
    CheckShowable(list);
    CheckShowable(csv, true);
    CheckShowable(json);
    for (const review::FormFile& file : files) {
        CheckShowable(review::ShownText(file.bytes));
        CheckShowable(review::ProblemText("ravivozu-forms", file));
        CheckShowable(review::VisibleName(file.name));
    }

    // What each row and object must hold: the forms, in order, each with its answers.
    const std::vector<std::string> headers = review::TableHeaders();
    std::vector<std::vector<std::optional<std::string>>> expected;
    for (const review::FormFile& file : files) {
        if (!file.form.is_form) continue;
        std::vector<std::optional<std::string>> cells(headers.size());
        cells[0] = review::VisibleName(file.name);
        const std::vector<app::Question> asked = app::ReadQuestions(file.form.kind);
        for (std::size_t q = 0; q < asked.size(); ++q) {
            if (q >= file.form.answers.size() || !file.form.answers[q]) continue;
            // The first column of that question; the table has each question once.
            for (std::size_t h = 4; h < headers.size(); ++h) {
                if (headers[h] != asked[q].text) continue;
                cells[h] = pc::Cp437ToUtf8(*file.form.answers[q]);
                break;
            }
        }
        expected.push_back(cells);
    }

    const auto rows = ParseCsv(csv);
    Check(rows.size() == expected.size() + 1 && rows[0] == headers);
    for (std::size_t r = 0; r < expected.size(); ++r) {
        Check(rows[r + 1].size() == headers.size());
        for (std::size_t h = 0; h < headers.size(); ++h)
            if (h == 0 || h >= 4) Check(rows[r + 1][h] == CsvCellOf(expected[r][h].value_or("")));
    }

    JsonReader reader{json};
    const auto objects = reader.Array();
    Check(objects.size() == expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        Check(objects[r].size() == headers.size());
        for (std::size_t h = 0; h < headers.size(); ++h) {
            Check(objects[r][h].first == headers[h]);
            if (h == 0 || h >= 4) Check(objects[r][h].second == expected[r][h]);
        }
    }
    return 0;
}
