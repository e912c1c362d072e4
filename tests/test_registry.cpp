// The registry over its hive file: reading by type, writing, and the file's safety.
#include "dataprotect.h"
#include "registry.h"
#include "sysutils.h"
#include "hive.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The key under HKEY_LOCAL_MACHINE that the tests use for configurations. Its numbered subkeys
// hold single configurations in the hives below.
const std::string kConfigKey = "Software\\Vandrel\\Tavlo\\Parameters\\mySQL";

// Each test gets its own TestHive. WriteHive and HiveText write and read that file's raw bytes, so
// tests can set up exact texts and compare saves byte for byte. registry must stay declared before
// hive and folder, because members are initialized in declaration order and both are read from it.
class RegistryTest : public ::testing::Test {
protected:
    void WriteHive(const std::string &text) { registry.Write(text); }
    std::string HiveText() const { return registry.Text(); }

    TestHive registry;
    const std::filesystem::path hive = registry.File();
    const std::filesystem::path &folder = registry.Folder();
};

// Opens the key without creating it and reads one value. OpenKey's result is ignored, so a key
// that does not open reads as an empty text, as the cases below expect.
std::string Read(const std::string &key, const std::string &name)
{
    TRegistry reg;
    reg.OpenKey(key, false);
    return reg.ReadString(name);
}

// A hive using most of the format: backslash escapes, a comment line, the default value @, hex(1),
// hex(2) and hex(7) data, plain hex, a dword, and a hex list continued on a second line.
const char kReadingHive[] = R"(REGEDIT4

; set up by hand
[HKEY_LOCAL_MACHINE\Software\Vandrel\Tavlo\Parameters\mySQL]
"Configuratie"="2"
"Naam1"="Thuis café"
@="standaard"

[HKEY_LOCAL_MACHINE\Software\Vandrel\Tavlo\Parameters\mySQL\2]
"Host"="db.example"
"User"="C:\\dir \"x\""
"Cut"=hex(1):61,62,00,63,64,00
"Expand"=hex(2):25,50,41,54,48,25,\
  00
"Empty"=hex:
"EmptyText"=hex(1):
"Binary"=hex:01,02
"Multi"=hex(7):61,00,00

[HKEY_LOCAL_MACHINE\Software\Vandrel\Tavlo\Parameters\mySQL\3]
"Host"=dword:0000000a
)";

// Exactly one of text and error is set in each case.
struct ReadCase {
    std::string key;
    const char *name;
    bool opens;
    const char *text;  // what ReadString gives, or
    const char *error; // the message it raises
};

TEST_F(RegistryTest, ReadsTextByTypeAndRefusesOtherTypes)
{
    WriteHive(kReadingHive);
    const std::string two = kConfigKey + "\\2";
    // Reading rules, one case each. Only string-like data reads as text, and empty hex lists read
    // as "". A missing value also reads as "". Binary, multi-string and dword data raise the type
    // error. Key and value names match whatever their case, and a leading backslash is ignored. A
    // trailing backslash makes the key fail to open, while a parent implied by deeper sections
    // opens.
    const ReadCase cases[] = {
        {kConfigKey, "Configuratie", true, "2", nullptr},
        {kConfigKey, "Naam1", true, "Thuis caf\xE9", nullptr},
        {kConfigKey, "", true, "standaard", nullptr},
        {two, "Host", true, "db.example", nullptr},
        {two, "User", true, "C:\\dir \"x\"", nullptr},
        {two, "Cut", true, "ab", nullptr},
        {two, "Expand", true, "%PATH%", nullptr},
        {two, "Empty", true, "", nullptr},
        {two, "EmptyText", true, "", nullptr},
        {two, "Missing", true, "", nullptr},
        {two, "Binary", true, nullptr, "Invalid data type for 'Binary'"},
        {two, "Multi", true, nullptr, "Invalid data type for 'Multi'"},
        {kConfigKey + "\\3", "Host", true, nullptr, "Invalid data type for 'Host'"},
        {kConfigKey + "\\4", "Host", false, "", nullptr},
        {"Software\\Vandrel", "Host", true, "", nullptr}, // implied by the deeper keys
        {kConfigKey + "\\", "Host", false, "", nullptr},
        {"SOFTWARE\\vandrel\\TAVLO\\parameters\\MYSQL\\2", "hOsT", true, "db.example", nullptr},
        {"\\" + two, "Host", true, "db.example", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key + " / " + c.name);
        TRegistry reg;
        // Each case uses a fresh object, so one case's opened key cannot carry over into the next.
        EXPECT_EQ(reg.OpenKey(c.key, false), c.opens);
        if (c.error) {
            try {
                reg.ReadString(c.name);
                ADD_FAILURE() << "no error";
            } catch (const ERegistryException &e) {
                EXPECT_EQ(e.Message, c.error);
            }
        } else {
            EXPECT_EQ(reg.ReadString(c.name), c.text);
        }
    }
}

TEST_F(RegistryTest, KeepsValueTypesAndBinaryData)
{
    WriteHive(kReadingHive);
    // i*7 wraps modulo 256 as uint8_t, so the data starts 00,07,0e and i=37 gives 3; the 100 bytes
    // are too many for one line.
    std::vector<uint8_t> blob(100);
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<uint8_t>(i * 7);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
        reg.WriteBinaryData("Blob", blob);
    }
    EXPECT_NE(HiveText().find("\"Blob\"=hex:00,07,0e,"), std::string::npos);
    // A long list ends its line with ",\" and goes on in a line indented by two spaces.
    EXPECT_NE(HiveText().find(",\\\n  "), std::string::npos); // a long list goes on over lines

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
    // Value names match whatever their case, so "blob" finds "Blob" and "EMPTY" finds "Empty".
    EXPECT_EQ(reg.ReadBinaryData("blob"), blob);
    EXPECT_EQ(reg.GetDataType("Blob"), REG_BINARY);
    EXPECT_EQ(reg.GetDataType("Host"), REG_SZ);
    EXPECT_EQ(reg.GetDataType("Expand"), REG_EXPAND_SZ);
    EXPECT_EQ(reg.GetDataType("Multi"), REG_MULTI_SZ);
    EXPECT_EQ(reg.GetDataType("Missing"), REG_NONE);
    EXPECT_TRUE(reg.ValueExists("EMPTY"));
    EXPECT_FALSE(reg.ValueExists("Missing"));
    // ReadBinaryData refuses a text value instead of returning its bytes.
    EXPECT_THROW(reg.ReadBinaryData("Host"), ERegistryException);

    TRegistry numbers;
    ASSERT_TRUE(numbers.OpenKey(kConfigKey + "\\3", false));
    EXPECT_EQ(numbers.GetDataType("Host"), REG_DWORD);
}

TEST_F(RegistryTest, WriteStringCreatesAndReplacesValues)
{
    // The hive holds a comment, the same value name twice in one key, and the same name in another
    // key. After the writes, one Host line remains in key 2, and the other key is untouched.
    WriteHive("REGEDIT4\n\n; kept\n[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\2]\n"
              "\"Host\"=\"old\"\n\"Host\"=\"older\"\n\n[HKEY_LOCAL_MACHINE\\Other]\n\"Host\"=\"elsewhere\"\n");
    // "CafÃ©" in cp1252 is also the UTF-8 of "Café".
    const std::string texts[] = {"", "db.example", "C:\\dir \"x\"", "caf\xE9 \x80", "two\r\nlines", "Caf\xC3\xA9"};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
        reg.WriteString("HOST", "new");
        for (size_t i = 0; i < std::size(texts); ++i)
            reg.WriteString("Text" + std::to_string(i), texts[i]);
        EXPECT_EQ(reg.ReadString("Host"), "new");
    }
    // A new object reads the file again, so these checks see what reached disk, not what the
    // writer kept.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
    EXPECT_EQ(reg.ReadString("Host"), "new");
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(reg.ReadString("Text" + std::to_string(i)), texts[i]);
    EXPECT_EQ(Read("Other", "Host"), "elsewhere");

    const std::string text = HiveText();
    EXPECT_NE(text.find("; kept\n"), std::string::npos);
    // The line keeps the name's spelling from the file, although the write used "HOST".
    EXPECT_NE(text.find("\"Host\"=\"new\"\n"), std::string::npos); // one line, spelt as before
    EXPECT_EQ(text.find("old"), std::string::npos);
    EXPECT_NE(text.find("\"Text3\"=\"caf\xE9 \x80\"\n"), std::string::npos);
    // Backslashes and quotes are written with a backslash escape.
    EXPECT_NE(text.find("\"Text2\"=\"C:\\\\dir \\\"x\\\"\"\n"), std::string::npos);
}

struct TextCase {
    const char *what;
    std::string stored; // the bytes in the file
    std::string read;   // the programs' text
};

// Each stored text serves as a key name, a value name and a value's data, and is opened by its
// read form. Per the labels, the UTF-8 of a letter cp1252 has reads as that cp1252 byte; every
// other high byte passes unchanged.
TEST_F(RegistryTest, NamesAndTextsPassByteForByteAndAnEarlierBuildsUtf8StillReads)
{
    const TextCase cases[] = {
        {"cp1252", "Caf\xE9", "Caf\xE9"},
        {"the euro sign in cp1252", "\x80 5", "\x80 5"},
        {"UTF-8 of an earlier build", "Caf\xC3\xA9", "Caf\xE9"},
        {"the euro sign in UTF-8", "\xE2\x82\xAC 5", "\x80 5"},
        {"a lead byte at the end", "Caf\xC3", "Caf\xC3"},
        {"a lead byte before a plain letter", "\xC3" "a", "\xC3" "a"},
        {"lone high bytes", "\xFF\xA9\xE9t\xE9", "\xFF\xA9\xE9t\xE9"},
        {"UTF-8 mixed with cp1252", "Caf\xC3\xA9 \xE9", "Caf\xC3\xA9 \xE9"},
        {"UTF-8 of a letter cp1252 lacks", "\xC4\x9F", "\xC4\x9F"},
        {"an over-long form", "\xC1\xA9", "\xC1\xA9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The text as a key's name, a value's name and a value's data.
        const std::string stored = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\" + c.stored + "]\n\"" + c.stored +
                                   "\"=\"" + c.stored + "\"\n";
        WriteHive(stored);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\" + c.read, false));
        EXPECT_EQ(reg.ReadString(c.read), c.read);

        // Writing back what was read must leave the file byte for byte as it was, so a save that
        // changes nothing does not respell an older UTF-8 text.
        reg.WriteString(c.read, reg.ReadString(c.read));
        EXPECT_EQ(HiveText(), stored) << "a save that changes nothing";
        reg.WriteString("New", c.read);
        // A new value is written in the read form, between the file's own line ends.
        EXPECT_NE(HiveText().find("\n\"New\"=\"" + c.read + "\"\n"), std::string::npos);
        EXPECT_EQ(Read("Software\\" + c.read, "New"), c.read);
    }
}

TEST_F(RegistryTest, WritingIntoAKeyImpliedByADeeperOneGivesItASection)
{
    // Only the deeper key has a section. Writing into its parent adds a header spelt as the file
    // spells the path, not in the capitals passed to OpenKey.
    WriteHive("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\2]\n\"Host\"=\"h\"\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("SOFTWARE\\VANDREL\\TAVLO\\PARAMETERS\\MYSQL", false));
    reg.WriteString("Configuratie", "2");
    EXPECT_NE(HiveText().find("[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL]\n"
                              "\"Configuratie\"=\"2\"\n"),
              std::string::npos);
    EXPECT_EQ(Read(kConfigKey, "Configuratie"), "2");
    EXPECT_EQ(Read(kConfigKey + "\\2", "Host"), "h");
}

// A failed write must raise ERegistryException with this message naming the value. A write that
// returns normally counts as a failure of the test.
void ExpectWriteFails(TRegistry &reg, const std::string &name, const std::string &text = "x")
{
    try {
        reg.WriteString(name, text);
        ADD_FAILURE() << "the write of " << name << " succeeded";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.Message, "Failed to set data for '" + name + "'");
    }
}

TEST_F(RegistryTest, WriteIntoAMissingKeyFailsAndLeavesTheFile)
{
    const std::string withoutKey = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Vandrel]\n";
    WriteHive(withoutKey);
    TRegistry missing;
    EXPECT_FALSE(missing.OpenKey(kConfigKey, false));
    ExpectWriteFails(missing, "Configuratie");

    // The key went away after the opening.
    WriteHive(kReadingHive);
    TRegistry opened;
    ASSERT_TRUE(opened.OpenKey(kConfigKey, false));
    // The file loses the key after the open, so the write must check the file as it is now and
    // leave it unchanged.
    WriteHive(withoutKey);
    ExpectWriteFails(opened, "Configuratie");
    EXPECT_EQ(HiveText(), withoutKey);

    // No hive at all, in a directory not there: nothing is made.
    const auto absent = folder / "absent" / "registry.reg";
    // TAVLO_REGISTRY chooses the hive file, so the object made after this line looks at the absent
    // path.
    setenv("TAVLO_REGISTRY", absent.c_str(), 1);
    TRegistry nowhere;
    EXPECT_FALSE(nowhere.OpenKey(kConfigKey, false));
    ExpectWriteFails(nowhere, "Configuratie");
    // The failed write does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(absent.parent_path()));
}

// As 16-bit text: every character's low byte first, or its high byte first.
std::string Utf16(const std::string &ascii, bool littleEndian)
{
    std::string out;
    for (char c : ascii)
        out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
}

TEST_F(RegistryTest, AFileThatIsNotAHiveReadsAsMissingAndIsNeverWritten)
{
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL]\n";
    const std::string exported = "Windows Registry Editor Version 5.00\r\n\r\n" + key + "\"Host\"=\"h\"\r\n";
    // Rejected files: an empty one, a wrong or late first line, 16-bit exports with and without a
    // byte order mark in either byte order, a binary header, and text with zero bytes in it.
    const std::string notHives[] = {
        "",
        "REGEDIT\n" + key + "\"Host\"=\"h\"\n",
        "\n" + key + "\"Host\"=\"h\"\n",
        "\xFF\xFE" + Utf16(exported, true),
        Utf16(exported, true),
        "\xFE\xFF" + Utf16(exported, false),
        Utf16(exported, false),
        std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) + key,
        "REGEDIT4\n" + key + std::string("\"Host\"=\"h\"\n\0\0\0\0\x93\x11", 17),
    };
    // The good hive is written first so that opened holds a key that was valid when it opened.
    // Both that object and a new one must then fail, and the file must keep its bytes.
    for (const auto &text : notHives) {
        SCOPED_TRACE(testing::PrintToString(text));
        WriteHive(kReadingHive);
        TRegistry opened;
        ASSERT_TRUE(opened.OpenKey(kConfigKey, false));

        WriteHive(text);
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey(kConfigKey, false));
        EXPECT_FALSE(reg.OpenKey("Software", false));
        EXPECT_EQ(reg.ReadString("Host"), "");
        ExpectWriteFails(reg, "Host");
        ExpectWriteFails(opened, "Configuratie");
        EXPECT_EQ(HiveText(), text);
    }
}

// Names only the entries directly in the folder; the tests use it to see that no lock or other
// file was left beside the hive.
std::set<std::string> Names(const std::filesystem::path &folder)
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct NotAFile {
    const char *what;
    std::function<void(const std::filesystem::path &)> make;
};

// A hive of exactly size bytes: the configurations key, then a comment that fills it up.
std::string HiveOfSize(size_t size)
{
    const std::string header = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL]\n"
                               "\"Configuratie\"=\"2\"\n; ";
    return header + std::string(size - header.size() - 1, '-') + "\n";
}

// Each case puts something other than a plain file of at most kMaxHiveSize bytes at the hive's
// path. Reads must then give "", and writes from old or new objects must fail without leaving any
// file beside it.
TEST_F(RegistryTest, AHiveThatIsNoRegularFileOfAHivesSizeReadsAsMissingAndIsNeverWritten)
{
    const NotAFile cases[] = {
        {"a directory", [](const auto &path) { std::filesystem::create_directory(path); }},
        {"a file too large for a hive", [&](const auto &path) { WriteFileBytes(path, HiveOfSize(kMaxHiveSize + 1)); }},
        {"a FIFO without a writer", [](const auto &path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const auto &path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    // A call that waits, or reads without end, ends the test here instead of hanging it.
    alarm(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteHive(kReadingHive);
        TRegistry opened;
        ASSERT_TRUE(opened.OpenKey(kConfigKey, false));
        // The plain file is removed before each case is made; remove_all at the end also clears
        // the directory case.
        std::filesystem::remove(hive);
        c.make(hive);

        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey(kConfigKey, false));
        EXPECT_EQ(reg.ReadString("Configuratie"), "");
        ExpectWriteFails(reg, "Configuratie");
        ExpectWriteFails(opened, "Configuratie");
        EXPECT_EQ(Names(folder), std::set<std::string>{"registry.reg"});
        std::filesystem::remove_all(hive);
    }
    alarm(0);
    // A lock is named after the hive plus ".lock", so following the link would have put one beside
    // /dev/zero.
    EXPECT_FALSE(std::filesystem::exists("/dev/zero.lock"));

    // A file of exactly kMaxHiveSize bytes is still read, so the limit itself is allowed.
    WriteHive(HiveOfSize(kMaxHiveSize));
    EXPECT_EQ(Read(kConfigKey, "Configuratie"), "2") << "a file of the largest size";
}

struct GrowCase {
    const char *name;
    const char *text;
    bool fits;
};

TEST_F(RegistryTest, ASaveThatWouldPassTheSizeLimitWritesNothing)
{
    // Three bytes short of the limit; "Configuratie" holds "2".
    const std::string before = HiveOfSize(kMaxHiveSize - 3);
    // From kMaxHiveSize - 3 bytes: "2345" adds three bytes to "2" and reaches the limit exactly.
    // "23456" adds four, one byte past it. A new value needs a whole line and passes it too.
    const GrowCase cases[] = {
        {"Configuratie", "2345", true}, // up to the limit itself
        {"Configuratie", "23456", false},
        {"Naam1", "", false}, // a line of its own
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.text);
        WriteHive(before);
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kConfigKey, false));
        if (c.fits) {
            reg.WriteString(c.name, c.text);
            EXPECT_EQ(HiveText().size(), kMaxHiveSize);
            EXPECT_EQ(Read(kConfigKey, c.name), c.text);
        } else {
            ExpectWriteFails(reg, c.name, c.text);
            EXPECT_TRUE(HiveText() == before) << "the file changed"; // a diff of 4 MiB says no more
            EXPECT_EQ(Read(kConfigKey, "Configuratie"), "2");
        }
    }
}

// A configuration as the options window finds it, between an unrelated key and another
// configuration; one line of it at a time gets a stray line after it.
const std::vector<std::string> kConfigurationHive = {
    "REGEDIT4",
    "",
    "[HKEY_LOCAL_MACHINE\\Software\\Other]",
    "\"Host\"=\"elsewhere\"",
    "",
    "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL]",
    "\"Configuratie\"=\"2\"",
    "\"Naam2\"=\"Kantoor\"",
    "",
    "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\2]",
    "\"Host\"=\"db.example\"",
    "\"User\"=\"jan\"",
    "",
    "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\4]",
    "\"Host\"=\"other\"",
};
const size_t kHostLine = 10, kUserLine = 11;

// The lines, each ended (and a line break inside one made) with the line end.
std::string HiveOfLines(const std::vector<std::string> &lines, const std::string &lineEnd = "\n")
{
    std::string text;
    for (const auto &line : lines) {
        for (char c : line)
            text += c == '\n' ? lineEnd : std::string(1, c);
        text += lineEnd;
    }
    return text;
}

TEST_F(RegistryTest, AStrayLineIsPassedOverAndKeptWhereItStands)
{
    // Lines the reader cannot use: deletions, unknown escapes, headers in the middle, broken or
    // empty key lines, values without data, unquoted names, bad numbers and bad hex. Each one must
    // be skipped when reading and kept in place when saving.
    const std::string strays[] = {
        "\"x\"=-",
        "\"x\"=\"server\\instance\"",
        "Windows Registry Editor Version 5.00",
        "REGEDIT4",
        "[HKEY_LOCAL_MACHINE\\Software\\Other",
        "[HKEY_LOCAL_MACHINE\\Software\\\\Other]",
        "[]",
        "garbage ! 12",
        "\"x\"",
        "@",
        "\"x\" \"y\"",
        "\"x\"=\"unterminated",
        "\"x\"=\"h\" trailing",
        "x=\"unquoted name\"",
        "\"x\"=dword:123456789",
        "\"x\"=hex:01,zz",
        "\"x\"=hex(2:01",
        "\"x\"=hex:01,\\\n  zz",
    };
    // After the header, at the end of the unrelated key, of the configurations key and of
    // the current configuration's key.
    const size_t placements[] = {0, 3, 7, kUserLine};
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        for (const auto &stray : strays) {
            for (size_t after : placements) {
                SCOPED_TRACE(stray + " after line " + std::to_string(after) + (lineEnd == "\n" ? "" : ", CR LF"));
                std::vector<std::string> lines = kConfigurationHive;
                // The stray goes in after line after, at index after + 1.
                lines.insert(lines.begin() + after + 1, stray);
                WriteHive(HiveOfLines(lines, lineEnd));

                EXPECT_EQ(Read(kConfigKey, "Configuratie"), "2");
                EXPECT_EQ(Read(kConfigKey, "Naam2"), "Kantoor");
                EXPECT_EQ(Read(kConfigKey + "\\2", "Host"), "db.example");
                EXPECT_EQ(Read(kConfigKey + "\\2", "User"), "jan");
                EXPECT_EQ(Read(kConfigKey + "\\4", "Host"), "other");
                EXPECT_EQ(Read("Software\\Other", "Host"), "elsewhere");

                {
                    TRegistry reg;
                    ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
                    reg.WriteString("Host", "nieuw");
                    reg.WriteString("User", "piet");
                }
                {
                    TRegistry reg;
                    ASSERT_TRUE(reg.OpenKey(kConfigKey, false));
                    // Configuratie gets back its own value, so the expected text changes only on
                    // the Host and User lines.
                    reg.WriteString("Configuratie", "2");
                }
                const size_t shift = after < kHostLine ? 1 : 0;
                lines[kHostLine + shift] = "\"Host\"=\"nieuw\"";
                lines[kUserLine + shift] = "\"User\"=\"piet\"";
                EXPECT_EQ(HiveText(), HiveOfLines(lines, lineEnd));
            }
        }
    }
}

TEST_F(RegistryTest, ASaveKeepsTheByteOrderMarkAndEndsEveryLineItWritesAsTheFileDoes)
{
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd == "\n" ? "LF" : "CR LF");
        WriteHive(byteOrderMark + HiveOfLines(kConfigurationHive, lineEnd));
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
            reg.WriteString("Host", "nieuw");
            WriteProtectedString(reg, "Password", "Geheim!23"); // a hex list over several lines
        }
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("Software\\Vandrel", false)); // a section made anew
            reg.WriteString("Versie", "1");
        }
        const std::string text = HiveText();
        EXPECT_TRUE(text.starts_with(byteOrderMark + "REGEDIT4" + lineEnd));
        // The continued hex list ends its broken line with the file's line end before the
        // two-space indent.
        EXPECT_NE(text.find(",\\" + lineEnd + "  "), std::string::npos);
        EXPECT_NE(text.find(lineEnd + "[HKEY_LOCAL_MACHINE\\Software\\Vandrel]" + lineEnd), std::string::npos);
        ASSERT_TRUE(text.ends_with('\n'));
        // Checks every '\n' in the file: it follows a '\r' exactly when the file uses CR LF, so
        // the saved file never mixes line ends.
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_EQ(text[end - 1] == '\r', lineEnd == "\r\n") << text.substr(start, end - start);

        EXPECT_EQ(Read(kConfigKey, "Configuratie"), "2");
        EXPECT_EQ(Read(kConfigKey + "\\2", "Host"), "nieuw");
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
        EXPECT_EQ(ReadProtectedString(reg, "Password"), "Geheim!23");
    }
}

TEST_F(RegistryTest, AFileWithoutAFinalLineEndStaysSoAndItsLastLineKeepsItsBytes)
{
    // The hive's text without its final line end.
    const auto joined = [](const std::vector<std::string> &lines, const std::string &lineEnd) {
        const std::string text = HiveOfLines(lines, lineEnd);
        return text.substr(0, text.size() - lineEnd.size());
    };
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd == "\n" ? "LF" : "CR LF");
        std::vector<std::string> lines = {"REGEDIT4", "", "[HKEY_LOCAL_MACHINE\\Software\\Vandrel]", "\"Naam\"=\"oud\""};
        WriteHive(joined(lines, lineEnd));
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("Software\\Vandrel", false));
        // The changed line is the last line, so it must stay without a line end.
        reg.WriteString("Naam", "nieuw"); // the last line itself
        lines.back() = "\"Naam\"=\"nieuw\"";
        EXPECT_EQ(HiveText(), joined(lines, lineEnd));
        // The new line goes after the last one: the old last line gains a line end, and the new
        // one ends without one.
        reg.WriteString("Extra", "1"); // a line after it
        lines.push_back("\"Extra\"=\"1\"");
        EXPECT_EQ(HiveText(), joined(lines, lineEnd));
    }
}

// The second key line lacks its ']', so key 3 does not exist and its value belongs to no key. Key
// 2's new value goes after its last value, before the broken line.
TEST_F(RegistryTest, ValuesAfterABrokenKeyLineBelongToNoKey)
{
    WriteHive("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\2]\n"
              "\"Host\"=\"db.example\"\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\3\n"
              "\"Host\"=\"meant for 3\"\n");
    EXPECT_EQ(Read(kConfigKey + "\\2", "Host"), "db.example");
    TRegistry three;
    EXPECT_FALSE(three.OpenKey(kConfigKey + "\\3", false));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
    reg.WriteString("User", "jan");
    EXPECT_EQ(HiveText(), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\2]\n"
                          "\"Host\"=\"db.example\"\n\"User\"=\"jan\"\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\3\n"
                          "\"Host\"=\"meant for 3\"\n");
}

TEST_F(RegistryTest, AnUnknownEscapeReadsAsItStandsAndAWriteEscapesIt)
{
    const std::string stored = "\"Host\"=\"server\\instance\"\n";
    WriteHive("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\2]\n" + stored);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kConfigKey + "\\2", false));
    // "\i" is no known escape, so the backslash is read as itself.
    EXPECT_EQ(reg.ReadString("Host"), "server\\instance");
    reg.WriteString("User", "jan");
    EXPECT_NE(HiveText().find(stored), std::string::npos);

    // Written as it stands, the line stays; written anew, the backslash is escaped.
    reg.WriteString("Host", reg.ReadString("Host"));
    EXPECT_NE(HiveText().find(stored), std::string::npos);
    reg.WriteString("Host", "server\\instance2");
    EXPECT_NE(HiveText().find("\"Host\"=\"server\\\\instance2\"\n"), std::string::npos);
    EXPECT_EQ(Read(kConfigKey + "\\2", "Host"), "server\\instance2");
}

TEST_F(RegistryTest, TheLaterHeaderOfTheRegistryEditorIsAcceptedInEightBitText)
{
    // The later header in eight-bit text with CR LF is accepted and kept on save, unlike the
    // 16-bit exports rejected above.
    WriteHive("Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL]\r\n\"Configuratie\"=\"2\"\r\n");
    EXPECT_EQ(Read(kConfigKey, "Configuratie"), "2");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kConfigKey, false));
    reg.WriteString("Naam2", "Kantoor");
    EXPECT_TRUE(HiveText().starts_with("Windows Registry Editor Version 5.00"));
    EXPECT_EQ(Read(kConfigKey, "Naam2"), "Kantoor");
}

TEST_F(RegistryTest, TwoObjectsOnOneFileKeepBothWrites)
{
    WriteHive(kReadingHive);
    // Both objects open the key before either writes. Both values survive, so each write starts
    // from the file as it is then, not as it was when the object opened it.
    TRegistry first, second;
    ASSERT_TRUE(first.OpenKey(kConfigKey + "\\2", false));
    ASSERT_TRUE(second.OpenKey(kConfigKey + "\\2", false));
    first.WriteString("Host", "from-first");
    second.WriteString("User", "from-second");
    EXPECT_EQ(Read(kConfigKey + "\\2", "Host"), "from-first");
    EXPECT_EQ(Read(kConfigKey + "\\2", "User"), "from-second");
}

TEST_F(RegistryTest, WritersAtOnceLoseNothing)
{
    WriteHive(kReadingHive);
    const int writers = 4, rounds = 25;
    std::vector<pid_t> children;
    // Four processes each write their own value 25 times. A child exits 1 if any write raised and
    // exits 0 otherwise, and the last round's value, r = 24, must be the one left.
    for (int w = 0; w < writers; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;
            for (int r = 0; r < rounds; ++r) {
                try {
                    TRegistry reg;
                    reg.OpenKey(kConfigKey + "\\2", false);
                    reg.WriteString("Writer" + std::to_string(w), std::to_string(w) + "-" + std::to_string(r));
                } catch (const ERegistryException &) {
                    failed = 1;
                }
            }
            // _exit leaves the child without running atexit handlers or the parent's test
            // teardown.
            _exit(failed);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < writers; ++w)
        EXPECT_EQ(Read(kConfigKey + "\\2", "Writer" + std::to_string(w)), std::to_string(w) + "-24");
    // The values no writer touched must survive every save.
    EXPECT_EQ(Read(kConfigKey + "\\2", "Host"), "db.example");
    EXPECT_EQ(Read(kConfigKey, "Configuratie"), "2");
}

// Another process that holds the hive's lock when this returns and lets it go after
// holdFor; -1 when it could not take it.
pid_t HoldLock(const std::filesystem::path &lock, std::chrono::milliseconds holdFor)
{
    // The child reports by one byte over the pipe whether it took the lock. The parent closes its
    // write end, so a child that dies before writing gives end of file instead of a wait.
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        // A non-blocking exclusive flock. The lock is let go when the child exits after holdFor,
        // or when it is killed.
        const char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (write(ready[1], &held, 1) == 1 && held)
            std::this_thread::sleep_for(holdFor);
        _exit(0);
    }
    close(ready[1]);
    char held = 0;
    const bool told = child > 0 && read(ready[0], &held, 1) == 1;
    close(ready[0]);
    // A holder pid is returned only if the child said it took the lock.
    return told && held ? child : -1;
}

struct HeldLockCase {
    const char *what;
    std::chrono::milliseconds holdFor;
    bool saved;
};

TEST_F(RegistryTest, ASaveWaitsForAnotherWritersLockOnlySoLong)
{
    WriteHive(kReadingHive);
    const auto usualWait = HiveLockWait;
    // HiveLockWait is cut to one second here and restored at the end. A lock released after 100 ms
    // lets the save through; one held 20 s makes it fail after at least the wait.
    HiveLockWait = 1s;
    const HeldLockCase cases[] = {
        {"a lock let go within the wait", 100ms, true},
        {"a lock held past the wait", 20s, false},
    };
    // A save that waits without end ends the test here instead of hanging it.
    alarm(10);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing ends the loop early, which would leave the alarm set.
        const pid_t holder = HoldLock(folder / "registry.reg.lock", c.holdFor);
        if (holder < 0) {
            ADD_FAILURE() << "no process took the lock";
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKey(kConfigKey, false));
        if (c.saved) {
            EXPECT_NO_THROW(reg.WriteString("Configuratie", "3"));
            EXPECT_EQ(Read(kConfigKey, "Configuratie"), "3");
        } else {
            const std::string before = HiveText();
            ExpectWriteFails(reg, "Configuratie");
            EXPECT_GE(std::chrono::steady_clock::now() - start, HiveLockWait);
            EXPECT_EQ(HiveText(), before);
        }
        // A save never takes much longer than the wait, whether it succeeds or fails.
        EXPECT_LT(std::chrono::steady_clock::now() - start, HiveLockWait + 3s);
        // The 20 s holder would still be sleeping, so it is killed and reaped before the next
        // case.
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    alarm(0);
    HiveLockWait = usualWait;
}

struct LockModeCase {
    mode_t hive;
    mode_t lockBefore; // 0: no lock yet
    mode_t lock;
};

TEST_F(RegistryTest, OnlyThoseWhoMayWriteTheHiveCanOpenItsLock)
{
    const auto lock = folder / "registry.reg.lock";
    // For each of owner, group and others, the lock gets read and write exactly when that class
    // may write the hive. For example, 0644 gives 0600 and 0664 gives 0660. An existing lock is
    // narrowed or widened to match.
    const LockModeCase cases[] = {
        {0600, 0, 0600},
        {0644, 0, 0600},
        {0660, 0, 0660},
        {0666, 0, 0666},
        {0600, 0644, 0600}, // left open by an earlier build
        {0664, 0600, 0660}, // too narrow for the group's writers
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.hive << " " << c.lockBefore);
        WriteHive(kReadingHive);
        ASSERT_EQ(chmod(hive.c_str(), c.hive), 0);
        std::filesystem::remove(lock);
        if (c.lockBefore) {
            WriteFileBytes(lock, "");
            ASSERT_EQ(chmod(lock.c_str(), c.lockBefore), 0);
        }
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kConfigKey, false));
        reg.WriteString("Configuratie", "3");
        struct stat status;
        ASSERT_EQ(stat(lock.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.lock);
    }
}

TEST_F(RegistryTest, ALockThatIsNoRegularFileOfItsOwnIsNotUsed)
{
    const auto lock = folder / "registry.reg.lock", elsewhere = folder / "elsewhere";
    // A lock path that links elsewhere, shares a file with another name, or is a FIFO must not be
    // used. The write fails, and the other file keeps its 0644 mode.
    const NotAFile cases[] = {
        {"a link to a file", [&](const auto &path) { std::filesystem::create_symlink(elsewhere, path); }},
        {"a second name of a file", [&](const auto &path) { std::filesystem::create_hard_link(elsewhere, path); }},
        {"a FIFO", [](const auto &path) { mkfifo(path.c_str(), 0600); }},
    };
    // A lock that waits to be opened ends the test here instead of hanging it.
    alarm(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteHive(kReadingHive);
        chmod(hive.c_str(), 0600);
        WriteFileBytes(elsewhere, "");
        chmod(elsewhere.c_str(), 0644);
        c.make(lock);
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKey(kConfigKey, false));
        ExpectWriteFails(reg, "Configuratie");
        EXPECT_EQ(HiveText(), kReadingHive);
        struct stat status;
        EXPECT_EQ(stat(elsewhere.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0644u) << "the file elsewhere is left alone";
        std::filesystem::remove(lock);
    }
    alarm(0);
}

TEST_F(RegistryTest, WriteReplacesTheFileWholeAndKeepsItsPermissions)
{
    WriteHive(kReadingHive);
    ASSERT_EQ(chmod(hive.c_str(), 0640), 0);
    struct stat before, after;
    ASSERT_EQ(stat(hive.c_str(), &before), 0);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kConfigKey, false));
    reg.WriteString("Configuratie", "3");

    ASSERT_EQ(stat(hive.c_str(), &after), 0);
    // A new inode means a new file took the hive's name, instead of the old file being rewritten
    // in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // Besides the hive, only its lock remains; no other file is left in the folder.
    EXPECT_EQ(Names(folder), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST_F(RegistryTest, AWriteByAnotherUserKeepsTheHiveWithItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can write a hive that another user owns";
    WriteHive(kReadingHive);
    // Root writes a hive owned by uid and gid 65534; the new hive and its lock must both keep that
    // owner and group.
    ASSERT_EQ(chown(hive.c_str(), 65534, 65534), 0);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kConfigKey, false));
    reg.WriteString("Configuratie", "3");
    // The lock, too, is the owner's, who could not open it otherwise.
    for (const auto &file : {hive, folder / "registry.reg.lock"}) {
        SCOPED_TRACE(file.filename());
        struct stat after;
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, 65534u);
        EXPECT_EQ(after.st_gid, 65534u);
    }
}

TEST_F(RegistryTest, AWriterWhoCannotKeepTheGroupGivesItsOwnNoMoreThanEveryoneHas)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a hive a group that its owner is not in";
    WriteHive(kReadingHive);
    // Its owner, nobody, may not give a file the group root, which alone may read it.
    ASSERT_EQ(chown(hive.c_str(), 65534, 0), 0);
    ASSERT_EQ(chmod(hive.c_str(), 0640), 0);
    // The folder goes to 65534 so that the child may create files in it.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child drops its extra groups and becomes 65534. Exit 2 means the switch failed, and
        // exit 1 means the write raised.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        try {
            TRegistry reg;
            reg.OpenKey(kConfigKey, false);
            reg.WriteString("Configuratie", "3");
        } catch (const ERegistryException &) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    struct stat after;
    ASSERT_EQ(stat(hive.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    // The new file cannot keep group 0, so it gets the writer's group. The group bits are dropped,
    // since that group must not read what only group 0 could.
    EXPECT_EQ(after.st_mode & 07777, 0600u) << "the writer's group may read what only root's could";
}

TEST_F(RegistryTest, AHiveReachedThroughALinkStaysALink)
{
    const auto real = folder / "real.reg";
    WriteFileBytes(real, kReadingHive);
    std::filesystem::create_symlink(real, hive);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kConfigKey, false));
    reg.WriteString("Configuratie", "4");
    // The save writes through the link: the link stays in place, and its target gets the new text.
    EXPECT_TRUE(std::filesystem::is_symlink(hive));
    EXPECT_NE(ReadFileBytes(real).find("\"Configuratie\"=\"4\""), std::string::npos);
}

TEST(RegistryHivePath, FollowsTheEnvironment)
{
    setenv("TAVLO_REGISTRY", "/srv/hive.reg", 1);
    EXPECT_EQ(RegistryHivePath(), "/srv/hive.reg");
    unsetenv("TAVLO_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(RegistryHivePath(), "/xdg/tavlo/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/jan", 1);
    EXPECT_EQ(RegistryHivePath(), "/home/jan/.config/tavlo/registry.reg");
}

} // namespace
