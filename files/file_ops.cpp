#include "files/file_ops.h"

#include "pc/cp437.h"

namespace files {

std::string FileSystemName(const ui::BoundedString& name) {
    std::string_view used = name.view().substr(0, kMaxNameLength);
    used = used.substr(0, used.find('\0'));
    return pc::Cp437ToUtf8(used);
}

}  // namespace files
