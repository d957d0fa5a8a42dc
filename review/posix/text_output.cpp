#include "review/text_output.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include "pc/process/standard_descriptors.h"
#include "review/posix/character_set.h"

namespace review {

void StartTextOutput() {
    setlocale(LC_CTYPE, "");
}

bool WriteText(int fd, std::string_view utf8) {
    // A terminal shows bytes in its locale's character set; a file or a pipe gets UTF-8.
    const std::string codeset = isatty(fd) ? nl_langinfo(CODESET) : "UTF-8";
    return pc::process::WriteAll(fd, ForCharacterSet(utf8, codeset));
}

}  // namespace review
