// The forms reader over arbitrary bytes, as a file named .FRM may hold anything: reading must
// stay inside the bytes, give one answer place for each question it knows, name only lines the
// file has, and the text, list and table made of it must hold nothing a terminal acts on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/cp437.h"
#include "review/form_table.h"

namespace {

void CheckShowable(std::string_view utf8) {
    while (!utf8.empty()) {
        const char32_t c = pc::TakeUtf8CodePoint(utf8);
        if (c == 0 || (c < 0x20 && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    review::FormFile file;
    file.name = "QRB-APP.FRM";
    file.bytes.assign(reinterpret_cast<const char*>(data), size);
    file.form = app::ReadFormBytes(file.bytes);

    const std::size_t lines = app::FileLines(file.bytes).size();
    for (const app::FormProblem& problem : file.form.problems)
        if (problem.line < 1 || problem.line > std::max<std::size_t>(lines, 1)) std::abort();
    if (file.form.is_form && file.form.answers.size() != app::ReadQuestions(file.form.kind).size())
        std::abort();
    if (file.form.finished && !file.form.is_form) std::abort();

    CheckShowable(review::ShownText(file.bytes));
    CheckShowable(review::ListText({file}));
    CheckShowable(review::CsvText({file}));
    CheckShowable(review::JsonText({file}));
    return 0;
}
