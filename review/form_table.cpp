/*
 * Turns forms that were already read into text: an aligned list, CSV, JSON, the lines of one form,
 * and the messages about what could not be read. The list and both tables skip a file that failed
 * or is not a form, and ProblemText reports such files. CSV and JSON share their columns:
 * TableHeaders puts four fixed ones before QuestionColumns, and AnswerCells gives one cell for
 * each question in the same order, so headers and values match by position alone. Answers are
 * converted from code page 437 here, while file names go through VisibleName.
 */
#include "review/form_table.h"

#include <algorithm>
#include <optional>

#include "app/questions.h"
#include "pc/cp437.h"
#include "review/local_time.h"
#include "review/shown_text.h"

namespace review {

namespace {

// This order is the order of the question columns in both tables.
constexpr app::FormSection kSections[] = {app::General, app::CoderSection, app::ArtistSection,
                                          app::DistSiteSection, app::WriterSection};
constexpr std::string_view kMissing = "-";

// An answer for a column of the list, where trailing spaces would only push the next one away.
std::string ListedAnswer(std::string_view cp437) {
    std::string_view trimmed = cp437;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    return pc::Cp437ToUtf8(trimmed);
}

// Empty for Cancelled, which each output then shows in its own way: "-" in the list, an empty cell
// in CSV, null in JSON.
std::string KindName(app::ApplicationKind kind) {
    if (kind == app::Cancelled) return "";
    std::string word(app::KindWord(kind));
    while (word.ends_with(' ')) word.pop_back();
    return word;
}

// A file with nothing in it yet (a run has only just begun it) is empty, not a form without
// answers.
std::string StateWord(const app::ReadForm& form) {
    if (form.empty) return "empty";
    return form.finished ? "finished" : "unfinished";
}

bool Readable(const FormFile& file) {
    // Problems in single lines do not count against a form: it stays in the list and the tables,
    // with the answers that were found.
    return file.failure.empty() && file.form.is_form;
}

// Every question of every kind, each once: the table's question columns.
std::vector<std::string_view> QuestionColumns() {
    std::vector<std::string_view> columns;
    for (app::FormSection section : kSections)
        for (const app::Question& q : app::SectionQuestions(section)) columns.push_back(q.text);
    columns.push_back(app::ClosingQuestion.text);
    return columns;
}

// The form's answers in the order of QuestionColumns(): none where the form does not answer.
std::vector<std::optional<std::string>> AnswerCells(const app::ReadForm& form) {
    const std::vector<app::Question> asked = app::ReadQuestions(form.kind);
    std::vector<std::optional<std::string>> cells;
    for (std::string_view question : QuestionColumns()) {
        // The question's text is the key between columns and answers, so it has to be the same in
        // the sections and in what ReadQuestions gives.
        const auto at = std::find_if(asked.begin(), asked.end(),
                                     [&](const app::Question& q) { return q.text == question; });
        // For a question this kind is not asked, i equals asked.size(). That lies past the answers
        // as long as there are no more answers than questions, and the cell stays empty.
        const auto i = static_cast<std::size_t>(at - asked.begin());
        cells.push_back(i < form.answers.size() && form.answers[i]
                            ? std::optional<std::string>(pc::Cp437ToUtf8(*form.answers[i]))
                            : std::nullopt);
    }
    return cells;
}

// Counts code points, not bytes: "é" takes two bytes but counts as one, so a column with such
// letters still lines up.
std::size_t Width(std::string_view utf8) {
    std::size_t n = 0;
    while (!utf8.empty()) {
        pc::TakeUtf8CodePoint(utf8);
        ++n;
    }
    return n;
}

// Each cell is built up by appending: GCC 12 warns falsely of an overlapping copy where it
// inlines a string's insert at its front.
std::string CsvCell(const std::string& cell) {
    std::string text;
    // The guard comes before the quoting, so that it ends up inside the quotes: =1,2 becomes '=1,2
    // and then "'=1,2".
    if (!cell.empty() && std::string_view("=+-@'").find(cell.front()) != std::string_view::npos)
        text = "'";
    text += cell;
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        // A quote inside a quoted cell is doubled: a"b is written as "a""b".
        if (c == '"') quoted += '"';
    }
    quoted += '"';
    return quoted;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, a UTF-8 byte from 80h up would be negative and pass for a control
        // below; as unsigned it is copied unchanged.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out + '"';
}

}  // namespace

// Empty when the moment has no local time or the text does not fit the buffer.
std::string FileTime(const timespec& time) {
    struct tm local;
    char text[32];
    if (!LocalTime(time.tv_sec, local) ||
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "";
    return text;
}

std::string ListText(const std::vector<FormFile>& files) {
    std::vector<std::vector<std::string>> rows;
    for (const FormFile& file : files) {
        if (!Readable(file)) continue;
        const app::ReadForm& form = file.form;
        // Takes a position among the form's own answers. One that is absent, empty or only spaces
        // gives "-", so no column of the list is left blank.
        const auto answer = [&](std::size_t i) {
            const std::string text =
                i < form.answers.size() && form.answers[i] ? ListedAnswer(*form.answers[i]) : "";
            return text.empty() ? std::string(kMissing) : text;
        };
        const std::string kind = KindName(form.kind);
        // The handle and the real name are the first and third general questions.
        rows.push_back({VisibleName(file.name), kind.empty() ? std::string(kMissing) : kind,
                        answer(0), answer(2), StateWord(file.form), FileTime(file.time)});
    }
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    }
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            out += row[i];
            // The last column gets no padding, so lines do not end in spaces. The widest cell sets
            // the width, so the subtraction cannot go below zero: a cell of 8 in a column of 12
            // gets 4 + 2 spaces.
            if (i + 1 < row.size()) out += std::string(widths[i] - Width(row[i]) + 2, ' ');
        }
        out += '\n';
    }
    return out;
}

std::string ShownText(std::string_view bytes) {
    std::string out;
    for (std::string_view line : app::FileLines(bytes)) out += pc::Cp437ToUtf8(line) + '\n';
    return out;
}

std::vector<std::string> TableHeaders() {
    std::vector<std::string> headers = {"File", "Kind", "State", "Time"};
    for (std::string_view question : QuestionColumns()) headers.emplace_back(question);
    return headers;
}

std::string CsvText(const std::vector<FormFile>& files) {
    std::string out;
    const auto row = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i) out += ',';
            out += CsvCell(cells[i]);
        }
        out += "\r\n";
    };
    // The header row is written even when there is no form.
    row(TableHeaders());
    for (const FormFile& file : files) {
        if (!Readable(file)) continue;
        std::vector<std::string> cells = {VisibleName(file.name), KindName(file.form.kind),
                                          StateWord(file.form), FileTime(file.time)};
        // An unanswered question and an empty answer both become an empty cell here; JSON keeps
        // them apart as null and "".
        for (const auto& cell : AnswerCells(file.form)) cells.push_back(cell.value_or(""));
        row(cells);
    }
    return out;
}

std::string JsonText(const std::vector<FormFile>& files) {
    const std::vector<std::string> headers = TableHeaders();
    std::string out = "[";
    bool first = true;
    for (const FormFile& file : files) {
        if (!Readable(file)) continue;
        // These values are already JSON text, because null has to stand without quotes. Their
        // order has to follow the first four headers.
        std::vector<std::string> values = {
            JsonString(VisibleName(file.name)),
            file.form.kind == app::Cancelled ? "null" : JsonString(KindName(file.form.kind)),
            JsonString(StateWord(file.form)), JsonString(FileTime(file.time))};
        for (const auto& cell : AnswerCells(file.form))
            values.push_back(cell ? JsonString(*cell) : "null");
        out += first ? "\n{" : ",\n{";
        first = false;
        // Relies on values having one entry for each header: four fixed ones and one for each
        // question column.
        for (std::size_t i = 0; i < headers.size(); ++i)
            out += (i ? ", " : "") + JsonString(headers[i]) + ": " + values[i];
        out += "}";
    }
    // Without any form the result is "[]" and a line end.
    return out + (first ? "]\n" : "\n]\n");
}

std::string ProblemText(std::string_view program, const FormFile& file) {
    const std::string head = std::string(program) + ": " + VisibleName(file.path) + ": ";
    // A failure stands alone, since EndReading does not parse a file that has one and there are no
    // lines to report.
    if (!file.failure.empty()) return head + file.failure + "\n";
    std::string out;
    for (const app::FormProblem& problem : file.form.problems)
        out += head + "line " + std::to_string(problem.line) + ": " + problem.what + "\n";
    return out;
}

}  // namespace review
