// A registry of the test's own: while it lives, TAVLO_REGISTRY names a hive file in a
// fresh folder, which goes with it.
#pragma once

#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class TestHive {
public:
    TestHive() { setenv("TAVLO_REGISTRY", file_.c_str(), 1); }
    ~TestHive() { unsetenv("TAVLO_REGISTRY"); }
    TestHive(const TestHive &) = delete;
    TestHive &operator=(const TestHive &) = delete;

    const std::filesystem::path &Folder() const { return folder_.Path(); }
    const std::filesystem::path &File() const { return file_; }
    void Write(const std::string &text) const { WriteFileBytes(file_, text); }
    std::string Text() const { return ReadFileBytes(file_); }

private:
    TempDir folder_;
    std::filesystem::path file_ = folder_.Path() / "registry.reg";
};
