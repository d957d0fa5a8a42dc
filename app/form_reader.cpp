#include "app/form_reader.h"

namespace app {

namespace {

std::string_view WithoutTrailingSpaces(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}
std::string_view WithoutLeadingSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// Trailing spaces do not count: mail programs and editors often take them away.
bool SameLine(std::string_view a, std::string_view b) {
    return WithoutTrailingSpaces(a) == WithoutTrailingSpaces(b);
}

// A line the writer writes, and what it is, for a message.
struct Expected {
    std::string text;  // a whole line, or a question line's head without its spaces
    std::string what;
    std::optional<std::size_t> answer;  // the question's place among the answers
};

bool Matches(const Expected& e, std::string_view line) {
    // However far a question is indented, its text and colon start its line.
    return e.answer ? WithoutLeadingSpaces(line).starts_with(e.text) : SameLine(line, e.text);
}

// The answer after the head of its question line: the colon's three spaces are the head's.
std::string AnswerOf(const Expected& e, std::string_view line) {
    std::string_view answer = WithoutLeadingSpaces(line).substr(e.text.size());
    for (int i = 0; i < 3 && !answer.empty() && answer.front() == ' '; ++i) answer.remove_prefix(1);
    return std::string(answer);
}

constexpr ApplicationKind kKinds[] = {Coder, DistSite, Artist, Writer};

// The kind the head names; where that line was changed, the kind whose section divider is there.
ApplicationKind KindOf(const std::vector<std::string_view>& lines) {
    for (ApplicationKind kind : kKinds) {
        const std::string line = FormHeadLines(kind).back();
        if (lines.size() >= FormLogo.size() + 1 && SameLine(lines[FormLogo.size()], line))
            return kind;
    }
    for (std::string_view line : lines)
        for (ApplicationKind kind : kKinds)
            if (SameLine(line, SectionHeaderLine(SectionOf(kind)))) return kind;
    return Cancelled;
}

// Every line of a finished form of `kind` in order; of a form whose kind is not known, the lines
// up to the last general question.
std::vector<Expected> ExpectedLines(ApplicationKind kind, const std::vector<Question>& questions) {
    std::vector<Expected> lines;
    for (const std::string& line : FormHeadLines(kind == Cancelled ? Coder : kind))
        lines.push_back({line, "the logo", {}});
    lines.back().what = "the kind of membership";
    if (kind == Cancelled) lines.pop_back();
    const auto divider = [&](FormSection section) {
        lines.push_back({SectionHeaderLine(section), "a section's divider", {}});
    };
    const auto ask = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const std::string head = QuestionLineHead(questions[i].text);
            std::string_view text = WithoutTrailingSpaces(WithoutLeadingSpaces(head));
            lines.push_back({std::string(text), '"' + std::string(questions[i].text) + '"', i});
        }
    };
    const std::size_t general = SectionQuestions(General).size();
    divider(General);
    ask(0, general);
    if (kind == Cancelled) return lines;
    divider(SectionOf(kind));
    ask(general, questions.size());
    for (const std::string& line : FormFootLines()) lines.push_back({line, "the footer", {}});
    return lines;
}

}  // namespace

std::vector<std::string_view> FileLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A CR that ends the file is a line end cut short.
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<Question> ReadQuestions(ApplicationKind kind) {
    if (kind != Cancelled) return FormQuestions(kind);
    const std::span<const Question> general = SectionQuestions(General);
    return {general.begin(), general.end()};
}

ReadForm ReadFormBytes(std::string_view bytes) {
    ReadForm form;
    const std::vector<std::string_view> lines = FileLines(bytes);
    const std::string first = FormHeadLines(Coder)[0];
    // An empty file, or one cut in its first line, is a form that a run has only begun.
    const bool begun = lines.empty() ||
                       (lines.size() == 1 && !bytes.ends_with('\n') && first.starts_with(lines[0]));
    if (!begun && !SameLine(lines[0], first)) {
        form.problems.push_back({1, "not a form: it does not begin as a form does"});
        return form;
    }
    form.is_form = true;
    form.empty = bytes.empty();
    form.kind = KindOf(lines);
    const std::vector<Question> questions = ReadQuestions(form.kind);
    form.answers.resize(questions.size());
    const std::vector<Expected> expected = ExpectedLines(form.kind, questions);
    const std::size_t kind_line = FormLogo.size() + 1;
    const bool whole_kind_line =
        lines.size() > kind_line || (lines.size() == kind_line && bytes.ends_with('\n'));
    if (form.kind == Cancelled && whole_kind_line)
        form.problems.push_back({kind_line, "the kind of membership cannot be read"});

    std::size_t next = 0;    // the expected line the form should go on with
    std::size_t unread = 0;  // lines not read since the last that was: they may stand for some
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t number = i + 1;
        if (WithoutTrailingSpaces(line).empty()) continue;  // a mail program's blank line
        std::size_t found = next;
        while (found < expected.size() && !Matches(expected[found], line)) ++found;
        // The file may end in the middle of a line being written.
        const bool last = i + 1 == lines.size() && !bytes.ends_with('\n');
        if (found == expected.size() && last && next < expected.size() &&
            std::string_view(expected[next].text)
                .starts_with(expected[next].answer ? WithoutLeadingSpaces(line) : line))
            continue;
        if (found == expected.size()) {
            if (next == expected.size())
                form.problems.push_back({number, "text after the end of the form"});
            else if (!(form.kind == Cancelled && i == FormLogo.size()))
                form.problems.push_back(
                    {number, "not a line of the form (" + expected[next].what + " was expected)"});
            ++unread;
            continue;
        }
        if (found > next + unread)
            form.problems.push_back(
                {number, "lines of the form are missing before it, from " + expected[next].what});
        next = found + 1;
        unread = 0;
        // The head of the question being answered is written first, its answer with the line
        // end once confirmed: a question line that ends the file unended has no answer yet.
        if (expected[found].answer && !last)
            form.answers[*expected[found].answer] = AnswerOf(expected[found], line);
    }
    form.finished = form.kind != Cancelled && next == expected.size();
    return form;
}

}  // namespace app
