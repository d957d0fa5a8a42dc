/*
 * Holds the steps shared by whatever reads a form: each piece goes to TakeReadPiece until that
 * returns false, and EndReading then parses the bytes, unless a failure was noted.
 */
#include "review/form_folder.h"

#include <algorithm>

namespace review {

bool IsFormName(std::string_view name) {
    // The name ".FRM" alone has four characters and is refused; "A.FRM" passes.
    if (name.size() <= 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".frm";
}

void SortNewestFirst(std::vector<FormFile>& files) {
    std::sort(files.begin(), files.end(), [](const FormFile& a, const FormFile& b) {
        if (a.time.tv_sec != b.time.tv_sec) return a.time.tv_sec > b.time.tv_sec;
        if (a.time.tv_nsec != b.time.tv_nsec) return a.time.tv_nsec > b.time.tv_nsec;
        return a.path < b.path;
    });
}

bool TakeReadPiece(FormFile& file, const char* data, std::size_t size) {
    file.bytes.append(data, size);
    // Exactly kMostFormBytes still passes.
    if (file.bytes.size() <= kMostFormBytes) return true;
    file.failure = "too large for a form";
    return false;
}

void EndReading(FormFile& file) {
    if (file.failure.empty()) file.form = app::ReadFormBytes(file.bytes);
}

}  // namespace review
