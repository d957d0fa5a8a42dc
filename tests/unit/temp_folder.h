#pragma once
// A fresh empty folder made the current directory for the life of the object; removed with
// everything in it afterwards.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

namespace testing_support {

// A name given in UTF-8 as a path, on every system: std::filesystem takes a narrow name for one
// in the system's own code page on Windows, where the programs' names are UTF-8.
inline std::filesystem::path Utf8Path(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

class TempFolder {
  public:
    TempFolder() {
        // A name nobody has yet, taken by making the folder (which fails for a name in use).
        std::random_device random;
        do {
            path_ =
                std::filesystem::temp_directory_path() / ("ravivozu-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempFolder() {
        std::filesystem::current_path(previous_);
        // Read-only entries and folders made by a test must not stop the clean-up.
        const auto writable = [](const std::filesystem::path& p) {
            std::filesystem::permissions(p, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add);
        };
        writable(path_);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_))
            if (entry.is_directory() && !entry.is_symlink()) writable(entry.path());
        std::filesystem::remove_all(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The names of the entries in the folder, as the file system holds them.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.insert(entry.path().filename().string());
        return names;
    }

    static void Write(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_, previous_;
};

// Takes every name a run may write its form under while it is asked (QRB-APP.FRM, QRB-AP2.FRM
// ... QRB-A10.FRM ... QRB-999.FRM), each with an empty file.
inline void TakeEveryWorkingName() {
    TempFolder::Write("QRB-APP.FRM", "");
    for (int n = 2; n <= 999; ++n) {
        const std::string number = std::to_string(n);
        TempFolder::Write(
            "QRB-" + std::string("APP").substr(0, 3 - number.size()) + number + ".FRM", "");
    }
}

}  // namespace testing_support
