/*
 * TempDir makes a uniquely named directory under the system's temporary path and removes it, with
 * its contents, when it is destroyed. The two helpers read and write whole files in binary mode.
 */
#include "tempdir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavlo-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the directory, so path_ takes the changed
    // string.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload does not throw, so the destructor stays quiet even if the directory
    // is already gone.
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    // A missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path &file, const std::string &bytes)
{
    // Creates the file, or truncates one that exists.
    std::ofstream(file, std::ios::binary) << bytes;
}
