// The protected password: sealing, the stored form in the hive, and what cannot be opened.
#include "dataprotect.h"
#include "sysutils.h"
#include "hive.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The key that SetUp's hive text creates; ReadPassword and StoreBinary open it without creating
// it, so it must be present in kHive.
const std::string kKey = "Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\2";
// Every sealed blob is expected to begin with these bytes, and the byte right after them is
// treated as the first byte of the nonce.
const std::string kSealedHeader = "TAVLO-SEALED-1";

// One value of each stored kind besides binary: plain string, hex(2) expandable string whose bytes
// read back as "%U%" without the trailing zero, empty binary and a dword.
const char kHive[] = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Vandrel\Tavlo\Parameters\mySQL\2]
"Host"="db.example"
"Clear"="by hand"
"Expand"=hex(2):25,55,25,00
"Empty"=hex:
"Number"=dword:00000001
)";

// Each test begins from a fresh hive written in SetUp, so values and the key file never carry over
// between tests.
class DataProtectTest : public ::testing::Test {
protected:
    void SetUp() override { registry.Write(kHive); }

    // Goes through ReadProtectedString, so a value that fails to open reads as an empty string
    // here rather than as an error.
    std::string ReadPassword(const std::string &name = "Password")
    {
        TRegistry reg;
        reg.OpenKey(kKey, false);
        return ReadProtectedString(reg, name);
    }

    // Writes raw bytes as the password, skipping ProtectData, so that damaged blobs can be
    // planted.
    void StoreBinary(const std::vector<uint8_t> &data)
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        reg.WriteBinaryData("Password", data);
    }

    TestHive registry;
    // Members initialise in declaration order, so registry must stay declared above hive and
    // keyFile, which are computed from it.
    const std::filesystem::path hive = registry.File();
    // The key file lies next to the hive, named after it with ".key" added.
    const std::filesystem::path keyFile = registry.Folder() / "registry.reg.key";
};

// Two lowercase hex digits per byte, with the separator only between pairs; "AB" with "," gives
// "41,42", the form a regedit hex: line uses.
std::string HexList(const std::string &bytes, const char *separator)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
        out += std::string(out.empty() ? "" : separator) + digits[c >> 4] + digits[c & 0xF];
    return out;
}

TEST_F(DataProtectTest, SealedDataOpensToWhatWasSealed)
{
    for (const std::string plain : {"", "geheim", "caf\xE9 \x80 'quote\" \\"}) {
        const auto sealed = ProtectData(plain);
        // More than the header plus 24 bytes, even for the empty plaintext.
        ASSERT_GT(sealed.size(), kSealedHeader.size() + 24);
        EXPECT_EQ(std::string(sealed.begin(), sealed.begin() + kSealedHeader.size()), kSealedHeader);
        EXPECT_NE(ProtectData(plain), sealed); // a fresh nonce every time
        // Preset so the check proves that UnprotectData overwrites the output.
        std::string opened = "before";
        ASSERT_TRUE(UnprotectData(sealed, opened));
        EXPECT_EQ(opened, plain);
    }
}

TEST_F(DataProtectTest, TheHiveNeverHoldsThePasswordInClear)
{
    const std::string password = "Zeer-Geheim-42";
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        WriteProtectedString(reg, "Password", password);
        EXPECT_EQ(reg.GetDataType("Password"), REG_BINARY);
    }
    EXPECT_EQ(ReadPassword(), password);

    const std::string text = ReadFileBytes(hive);
    EXPECT_NE(text.find("\"Password\"=hex:"), std::string::npos);
    // The header's hex must appear, showing the value is sealed, not merely encoded.
    EXPECT_NE(text.find(HexList(kSealedHeader, ",")), std::string::npos);
    // The password must appear neither raw nor as hex with or without commas, in the hive or in
    // the key file.
    for (const std::string &form : {password, HexList(password, ","), HexList(password, "")}) {
        EXPECT_EQ(text.find(form), std::string::npos) << form;
        EXPECT_EQ(ReadFileBytes(keyFile).find(form), std::string::npos) << form;
    }
}

TEST_F(DataProtectTest, OtherStoredFormsReadAsTextValues)
{
    EXPECT_EQ(ReadPassword("Clear"), "by hand");
    EXPECT_EQ(ReadPassword("Expand"), "%U%");
    EXPECT_EQ(ReadPassword("Empty"), "");
    // A missing value reads as empty, but a dword throws instead.
    EXPECT_EQ(ReadPassword("Missing"), "");
    try {
        ReadPassword("Number");
        ADD_FAILURE() << "a number read as a password";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.Message, "Invalid data type for 'Number'");
    }
}

TEST_F(DataProtectTest, WritingIntoAMissingKeyFails)
{
    TRegistry reg;
    // Opening without creating fails, so the later write has no open key to write into.
    EXPECT_FALSE(reg.OpenKey(kKey + "\\9", false));
    try {
        WriteProtectedString(reg, "Password", "geheim");
        ADD_FAILURE() << "written";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.Message, "Failed to set data for 'Password'");
    }
}

// A named damage done either to a freshly sealed blob or to the key file before the blob is
// stored.
struct Spoiling {
    const char *what;
    std::function<void(std::vector<uint8_t> &sealed, const std::filesystem::path &keyFile)> spoil;
};

TEST_F(DataProtectTest, WhatCannotBeOpenedReadsAsEmpty)
{
    const Spoiling spoilings[] = {
        {"a changed byte of the box", [](auto &sealed, auto &) { sealed.back() ^= 1; }},
        {"a changed byte of the nonce", [](auto &sealed, auto &) { sealed[kSealedHeader.size()] ^= 1; }},
        {"cut short", [](auto &sealed, auto &) { sealed.resize(sealed.size() - 5); }},
        {"the header alone", [](auto &sealed, auto &) { sealed.resize(kSealedHeader.size()); }},
        {"no header", [](auto &sealed, auto &) { sealed[0] = 'X'; }},
        {"another key", [](auto &, auto &keyFile) { WriteFileBytes(keyFile, std::string(32, 'k')); }},
        {"no key file", [](auto &, auto &keyFile) { std::filesystem::remove(keyFile); }},
        {"a key file of the wrong size", [](auto &, auto &keyFile) { WriteFileBytes(keyFile, "short"); }},
        {"a key file that is a FIFO", [](auto &, auto &keyFile) {
             std::filesystem::remove(keyFile);
             ASSERT_EQ(mkfifo(keyFile.c_str(), 0600), 0);
         }},
    };
    // A key file that waits for a writer ends the test here instead of hanging it.
    alarm(10);
    for (const auto &s : spoilings) {
        SCOPED_TRACE(s.what);
        // Removed so that ProtectData makes a new key file for every case before the damage is
        // applied.
        std::filesystem::remove(keyFile);
        auto sealed = ProtectData("geheim");
        s.spoil(sealed, keyFile);
        StoreBinary(sealed);
        // Every damage must read as an empty password, never as an exception.
        EXPECT_EQ(ReadPassword(), "");
    }
    // Cancels the pending alarm once every case has passed.
    alarm(0);
}

struct KeyModeCase {
    int hiveMode; // -1: no hive yet
    mode_t keyMode;
};

TEST_F(DataProtectTest, TheKeyIsReadableByThoseWhoReadTheHive)
{
    // The key copies the hive's read bits, loses any write bit beyond the owner's, and the owner
    // always has 0600; 0660 gives 0640, 0400 gives 0600, no hive gives 0600.
    const KeyModeCase cases[] = {{0600, 0600}, {0640, 0640}, {0644, 0644}, {0660, 0640}, {0400, 0600}, {-1, 0600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hiveMode);
        std::filesystem::remove(keyFile);
        if (c.hiveMode < 0)
            std::filesystem::remove(hive);
        else
            ASSERT_EQ(chmod(hive.c_str(), c.hiveMode), 0);
        const auto sealed = ProtectData("geheim");
        struct stat status;
        ASSERT_EQ(stat(keyFile.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.keyMode);
        EXPECT_EQ(status.st_size, 32);

        const std::string key = ReadFileBytes(keyFile);
        std::string opened;
        EXPECT_TRUE(UnprotectData(ProtectData("again"), opened));
        EXPECT_EQ(ReadFileBytes(keyFile), key); // made once, then used
        // Puts the removed hive back for the following cases.
        if (c.hiveMode < 0)
            WriteFileBytes(hive, kHive);
    }
}

// Six children seal at once, each possibly creating the key; the parent then opens all six blobs,
// which only works if they used one key.
TEST_F(DataProtectTest, ProcessesStartingAtOnceShareOneKey)
{
    const int processes = 6;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto sealed = ProtectData("geheim");
            WriteFileBytes(registry.Folder() / ("sealed" + std::to_string(p)), std::string(sealed.begin(), sealed.end()));
            // _exit leaves the child without running the test framework's teardown; an empty blob
            // reports failure through the status.
            _exit(sealed.empty() ? 1 : 0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < processes; ++p) {
        const std::string bytes = ReadFileBytes(registry.Folder() / ("sealed" + std::to_string(p)));
        std::string opened;
        EXPECT_TRUE(UnprotectData({bytes.begin(), bytes.end()}, opened)) << p;
        EXPECT_EQ(opened, "geheim");
    }
}

} // namespace
