// A registry of the test's own: while it lives, TAVLO_REGISTRY names a hive file in a
// fresh folder, which goes with it.
#pragma once

#include "tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// One configuration, the current one, that reaches the private server as root.
inline const std::string RootConfigurationHive =
    "REGEDIT4\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL]\n"
    "\"Configuratie\"=\"1\"\n\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\1]\n"
    "\"Host\"=\"\"\n\"User\"=\"root\"\n\"Password\"=\"\"\n";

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
