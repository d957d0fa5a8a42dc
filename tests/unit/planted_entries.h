#pragma once
// Entries that another run, a careless sysop or a hostile caller may leave in the folder under
// a name the form wants: older forms, a folder, links that lead out of the folder, a pipe. Each
// can be checked afterwards to be exactly as it was planted, and what the links lead to as well.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace testing_support {

enum class Planted {
    kOlderForm,
    kReadOnlyForm,
    kFolder,
    kLinkOut,
    kDanglingLink,
    kHardLinkOut,
    kPipe
};

struct PlantedKind {
    Planted kind;
    const char* what;
};
inline constexpr PlantedKind kPlantedKinds[] = {
    {Planted::kOlderForm, "an older form"},
    {Planted::kReadOnlyForm, "a read-only form"},
    {Planted::kFolder, "a folder"},
    {Planted::kLinkOut, "a link out of the folder"},
    {Planted::kDanglingLink, "a link to nothing out of the folder"},
    {Planted::kHardLinkOut, "a hard link to a file out of the folder"},
    {Planted::kPipe, "a pipe"},
};

// Plants entries in the current folder; the links lead into a folder of its own beside it,
// which holds one file and is removed with it.
class Neighbour {
  public:
    Neighbour() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ravivozu-outside-XXXXXX").string();
        outside_ = mkdtemp(pattern.data());
        TempFolder::Write(Target(), "outside");
    }
    ~Neighbour() { std::filesystem::remove_all(outside_); }
    Neighbour(const Neighbour&) = delete;
    Neighbour& operator=(const Neighbour&) = delete;

    void Plant(Planted kind, const std::string& name) const {
        switch (kind) {
            case Planted::kOlderForm:
                TempFolder::Write(name, "older");
                break;
            case Planted::kReadOnlyForm:
                TempFolder::Write(name, "older");
                chmod(name.c_str(), 0444);
                break;
            case Planted::kFolder:
                std::filesystem::create_directory(name);
                TempFolder::Write(name + "/keep", "kept");
                break;
            case Planted::kLinkOut:
                std::filesystem::create_symlink(Target(), name);
                break;
            case Planted::kDanglingLink:
                std::filesystem::create_symlink(Missing(), name);
                break;
            case Planted::kHardLinkOut:
                std::filesystem::create_hard_link(Target(), name);
                break;
            case Planted::kPipe:
                mkfifo(name.c_str(), 0644);
                break;
        }
    }

    // Nothing out of the folder was written or made.
    testing::AssertionResult OutsideUntouched() const {
        if (TempFolder::Read(Target()) != "outside") return Failure("the file out of the folder");
        if (std::filesystem::exists(std::filesystem::symlink_status(Missing())))
            return Failure("a file made out of the folder");
        return testing::AssertionSuccess();
    }

    // The entry is as planted, and nothing out of the folder was written or made.
    testing::AssertionResult Untouched(Planted kind, const std::string& name) const {
        namespace fs = std::filesystem;
        if (testing::AssertionResult outside = OutsideUntouched(); !outside) return outside;
        const fs::file_status status = fs::symlink_status(name);
        bool same = false;
        switch (kind) {
            case Planted::kOlderForm:
            case Planted::kReadOnlyForm:
                same =
                    fs::is_regular_file(status) && TempFolder::Read(name) == "older" &&
                    (status.permissions() == fs::perms(0444)) == (kind == Planted::kReadOnlyForm);
                break;
            case Planted::kFolder:
                same = fs::is_directory(status) && TempFolder::Read(name + "/keep") == "kept" &&
                       std::distance(fs::directory_iterator(name), fs::directory_iterator()) == 1;
                break;
            case Planted::kLinkOut:
                same = fs::is_symlink(status) && fs::read_symlink(name) == Target();
                break;
            case Planted::kDanglingLink:
                same = fs::is_symlink(status) && fs::read_symlink(name) == Missing();
                break;
            case Planted::kHardLinkOut:
                same = fs::is_regular_file(status) && fs::equivalent(name, Target());
                break;
            case Planted::kPipe:
                same = fs::is_fifo(status);
                break;
        }
        return same ? testing::AssertionSuccess() : Failure(name + " changed");
    }

    // What the links lead to.
    std::string Target() const { return outside_ + "/target"; }
    std::string Missing() const { return outside_ + "/missing"; }

  private:
    static testing::AssertionResult Failure(const std::string& what) {
        return testing::AssertionFailure() << what;
    }
    std::string outside_;
};

}  // namespace testing_support
