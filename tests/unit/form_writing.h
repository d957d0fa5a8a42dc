#pragma once
// The form file as a test writes it: the head every form starts with, the tail, and a form of
// one line of text between them.
#include <string>
#include <string_view>

#include "app/form_file.h"
#include "temp_folder.h"

namespace testing_support {

inline const std::string kHead = [] {
    std::string head;
    for (std::string_view logo : app::FormLogo) head += "         " + std::string(logo) + "\r\n";
    return head;
}();
inline const std::string kTail = std::string(76, '\xC4') + "\r\n<EOF>\r\n";

// A folder made the current one for a form: the run's hold of its form is given up before the
// folder is removed, as Windows removes no file that is still open.
class FormFolder : public TempFolder {
  public:
    ~FormFolder() { app::ResetFormFileState(); }
};

// A form with one line of text between head and tail.
inline std::string WriteForm(app::ApplicationKind kind, const ui::BoundedString& abbreviation) {
    app::CreateFormFile(kind);
    app::WriteFormText("one line\r\n");
    app::FinishFormFile(abbreviation);
    return kHead + "Apply form for: " + std::string(app::KindWord(kind)) + "\r\none line\r\n" +
           kTail;
}

}  // namespace testing_support
