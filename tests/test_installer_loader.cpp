// The installer's run against the private server: selecting or creating the word
// database, and loading the word-list file with its line rules, counters and errors.
#include "bounds.h"
#include "installer.h"
#include "relay.h"
#include "sysutils.h"
#include "tempdir.h"
#include "testdb.h"
#include "ui.h"
#include "worddb.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Texts = std::vector<std::string>;

// A line of the word list for a word, with the values the quick start's list has.
std::string Line(const std::string &word)
{
    return word + "\t" + std::to_string(word.size()) + "\t\t\t\t0\t0";
}

// The installer started in a folder holding its word list, with user root typed in.
class InstallerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_SERVER();
        db = std::make_unique<testdb::Connection>();
        db->Execute("DROP DATABASE IF EXISTS tl");
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        Start();
    }
    void TearDown() override
    {
        if (!db)
            return;
        std::filesystem::current_path(previousDirectory);
        db->Execute("DROP DATABASE IF EXISTS tl");
    }

    void Start(const std::string &user = "root", const std::string &password = "")
    {
        installer::Restart();
        Form1->userET->SetText(user);
        Form1->passwdET->SetText(password);
    }
    void MakeWordTable()
    {
        db->CreateDatabase("tl");
        db->Execute("USE tl");
        db->Execute(CreateWordTableStatement);
    }
    void WriteList(const std::string &bytes) { WriteFileBytes(folder.Path() / "tlbank.txt", bytes); }
    // Presses "&Volgende" and answers every message box of the run.
    std::vector<ui::ShownBox> PressVolgende()
    {
        ui::BoxWatcher boxes;
        ui::Click(Form1->Button1);
        return boxes.Boxes();
    }
    Texts Run()
    {
        Texts texts;
        for (const auto &box : PressVolgende())
            texts.push_back(box.Text);
        return texts;
    }
    Texts Counters() const { return {Form1->gelezenET->Text(), Form1->nieuwET->Text(), Form1->aanwezigET->Text()}; }
    // The stored words in alphabetical order.
    Texts Words()
    {
        Texts words;
        for (const auto &row : db->Query("SELECT woord FROM tl.tlbank ORDER BY woord"))
            words.push_back(row[0]);
        return words;
    }

    std::unique_ptr<testdb::Connection> db;
    TempDir folder;
    std::filesystem::path previousDirectory;
};

const Texts kDone{"Aanmaken database voltooid."};
const Texts kCannotStore{"Kan de woorden niet in de database opslaan!"};
const Texts kBlank{" ", " ", " "};

TEST_F(InstallerRun, CreatesTheDatabaseLoadsTheListAndEnds)
{
    WriteList(Line("aap") + "\n" + Line("noot") + "\n" + Line("mies") + "\n");
    const auto boxes = PressVolgende();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Aanmaken database voltooid.");
    EXPECT_EQ(boxes[0].Caption, Application->Title);
    EXPECT_FALSE(boxes[0].ErrorIcon);
    EXPECT_TRUE(Form1->connectOk->Visible());
    EXPECT_TRUE(Form1->databaseOk->Visible());
    EXPECT_EQ(Counters(), (Texts{"3", "3", "0"}));
    EXPECT_EQ(Words(), (Texts{"aap", "mies", "noot"}));
    const std::string definition = db->Query("SHOW CREATE TABLE tl.tlbank")[0][1];
    EXPECT_NE(definition.find("ENGINE=MyISAM"), std::string::npos) << definition;
    EXPECT_NE(definition.find("UNIQUE KEY `wrd` (`woord`)"), std::string::npos) << definition;
    EXPECT_TRUE(WordListLoaded);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(InstallerRun, AnExistingDatabaseIsUsedAsItIs)
{
    struct Case {
        const char *name;
        bool withTable;
        Texts counters;
        const char *tables;
    };
    for (const Case &c : {Case{"with the word table", true, {"2", "1", "1"}, "tlbank"},
                          Case{"without it the loading stops at the first line", false, kBlank, ""}}) {
        SCOPED_TRACE(c.name);
        db->CreateDatabase("tl");
        if (c.withTable) {
            MakeWordTable();
            db->Execute("INSERT INTO tl.tlbank VALUES ('noot', 4, '', '', '', 0, 0)");
        }
        WriteList(Line("aap") + "\n" + Line("noot") + "\n");
        Start();
        EXPECT_EQ(Run(), c.withTable ? kDone : kCannotStore);
        EXPECT_TRUE(Form1->databaseOk->Visible());
        EXPECT_EQ(Counters(), c.counters);
        Texts tables;
        for (const auto &row : db->Query("SHOW TABLES FROM tl"))
            tables.push_back(row[0]);
        EXPECT_EQ(tables, c.tables[0] ? Texts{c.tables} : Texts{});
    }
}

// The server in read-only mode while it lives: it refuses every write of a user who may
// not write then.
class ReadOnlyServer {
public:
    explicit ReadOnlyServer(testdb::Connection &db) : db_(db) { db_.Execute("SET GLOBAL read_only = 1"); }
    ~ReadOnlyServer() { db_.Execute("SET GLOBAL read_only = 0"); }

private:
    testdb::Connection &db_;
};

// Whether the process still holds the file open.
bool HeldOpen(const std::filesystem::path &file)
{
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error; // pipes and sockets name no file
        if (std::filesystem::equivalent(std::filesystem::read_symlink(entry.path(), error), file, error))
            return true;
    }
    return false;
}

// Garbage over the word table's key blocks, written while the server has the table closed:
// the next insert finds the index damaged. The header, in the first kilobyte, stays whole,
// so the server opens the table as a sound one and does not repair it.
void DamageWordIndex(testdb::Connection &db)
{
    db.Execute("FLUSH TABLES tl.tlbank");
    const std::filesystem::path keyFile =
        std::filesystem::path(db.Query("SELECT @@datadir")[0][0]) / "tl" / "tlbank.MYI";
    std::string bytes = ReadFileBytes(keyFile);
    ASSERT_GT(bytes.size(), 1024u) << keyFile << " holds no key block";
    std::fill(bytes.begin() + 1024, bytes.end(), '\xab');
    WriteFileBytes(keyFile, bytes);
}

TEST_F(InstallerRun, OnlyARefusalOfTheLineItselfIsCountedAnyOtherStopsTheLoading)
{
    struct Case {
        const char *name;
        std::function<void()> prepare;
        std::string list = Line("w5") + "\n" + Line("aap") + "\n" + Line("noot") + "\n";
        const char *user = "root";
        const char *password = "";
        bool readOnlyServer = false;
        Texts boxes = kCannotStore;
        Texts counters = kBlank;
        Texts stored = {}; // which of aap and noot the table holds after the run
    };
    const Case cases[] = {
        {.name = "tl without the word table", .prepare = [this] { db->CreateDatabase("tl"); }},
        {.name = "a user who may only read the table",
         .prepare =
             [this] {
                 MakeWordTable();
                 db->CreateUser("lezer", "woord", "SELECT ON tl.*");
             },
         .user = "lezer",
         .password = "woord"},
        {.name = "a read-only server",
         .prepare =
             [this] {
                 MakeWordTable();
                 db->CreateUser("lezer", "woord", "SELECT, INSERT ON tl.*");
             },
         .user = "lezer",
         .password = "woord",
         .readOnlyServer = true},
        // A table whose data file may grow no further, filled up: the word already there
        // is still refused as present, the next one finds no room.
        {.name = "a full table",
         .prepare =
             [this] {
                 MakeWordTable();
                 db->Execute("ALTER TABLE tl.tlbank MAX_ROWS = 1 AVG_ROW_LENGTH = 1");
                 EXPECT_THROW(db->Execute("INSERT INTO tl.tlbank SELECT concat('w', seq), 3, '', '', '', 0, 0 "
                                          "FROM seq_1_to_100000"),
                              std::runtime_error);
             },
         .counters = {"1", "0", "1"}},
        {.name = "a table whose index is damaged",
         .prepare =
             [this] {
                 MakeWordTable();
                 db->Execute("INSERT INTO tl.tlbank VALUES ('w5', 2, '', '', '', 0, 0)");
                 DamageWordIndex(*db);
             }},
        {.name = "a trigger that refuses every row",
         .prepare =
             [this] {
                 MakeWordTable();
                 db->Execute("CREATE TRIGGER tl.weiger BEFORE INSERT ON tl.tlbank FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'geen nieuwe woorden'");
             }},
        {.name = "a word already stored",
         .prepare =
             [this] {
                 MakeWordTable();
                 db->Execute("INSERT INTO tl.tlbank VALUES ('aap', 3, '', '', '', 0, 0)");
             },
         .boxes = kDone,
         .counters = {"3", "2", "1"},
         .stored = {"aap", "noot"}},
        {.name = "six and eight values",
         .prepare = [this] { MakeWordTable(); },
         .list = "zes\t3\t\t\t\t0\n" "acht\t4\t\t\t\t0\t0\t\n" + Line("noot") + "\n",
         .boxes = kDone,
         .counters = {"3", "1", "2"},
         .stored = {"noot"}},
        {.name = "a value that the table's check refuses",
         .prepare =
             [this] {
                 MakeWordTable();
                 db->Execute("ALTER TABLE tl.tlbank ADD CONSTRAINT lengte CHECK (lengte = char_length(woord))");
             },
         .list = Line("w5") + "\n" "aap\t4\t\t\t\t0\t0\n" + Line("noot") + "\n",
         .boxes = kDone,
         .counters = {"3", "2", "1"},
         .stored = {"noot"}},
        // A trigger keeps the strict mode of the session that made it, the server's here: it
        // refuses a text that is no number, a number out of range, a number with more after
        // it, a doubled text too long for its column and a sum with a text that is no number
        // instead of converting them.
        {.name = "values that a strict trigger cannot store",
         .prepare =
             [this] {
                 MakeWordTable();
                 db->Execute("CREATE TRIGGER tl.kopie BEFORE INSERT ON tl.tlbank FOR EACH ROW "
                             "SET NEW.reserve3 = NEW.reserve1, NEW.categorie = concat(NEW.categorie, NEW.categorie), "
                             "NEW.reserve4 = NEW.reserve2 + 0");
             },
         .list = "w5\t2\t\t1\t0\t0\t0\n" "aap\t3\t\tx\t0\t0\t0\n" "noot\t4\t\t2\t0\t0\t0\n"
                 "mies\t4\t\t99999999999\t0\t0\t0\n" "vis\t3\t\t12abc\t0\t0\t0\n"
                 "kat\t3\t" + std::string(200, 'c') + "\t3\t0\t0\t0\n" "teun\t4\t\t4\tx\t0\t0\n",
         .boxes = kDone,
         .counters = {"7", "2", "5"},
         .stored = {"noot"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db->Execute("DROP DATABASE IF EXISTS tl");
        c.prepare();
        WriteList(c.list);
        Start(c.user, c.password);
        Texts boxes;
        {
            std::optional<ReadOnlyServer> readOnly;
            if (c.readOnlyServer)
                readOnly.emplace(*db);
            boxes = Run();
        }
        const bool loaded = c.boxes == kDone;
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(Counters(), c.counters);
        EXPECT_EQ(WordListLoaded, loaded);
        EXPECT_EQ(Application->Terminated(), loaded);
        EXPECT_FALSE(HeldOpen(folder.Path() / "tlbank.txt"));
        if (!db->Query("SHOW TABLES FROM tl").empty()) {
            // Read past the index, which may be the damaged one.
            Texts stored;
            for (const auto &row : db->Query("SELECT woord FROM tl.tlbank IGNORE INDEX (wrd) "
                                             "WHERE woord IN ('aap', 'noot') ORDER BY woord"))
                stored.push_back(row[0]);
            EXPECT_EQ(stored, c.stored);
        }
    }
    db->Execute("DROP USER lezer@localhost");
}

TEST_F(InstallerRun, ASecondRunOverTheFullDatabaseCountsEveryLinePresent)
{
    WriteList(Line("aap") + "\n" + Line("noot") + "\n" + Line("mies") + "\n");
    EXPECT_EQ(Run(), kDone);
    Start();
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(Counters(), (Texts{"3", "0", "3"}));
    EXPECT_TRUE(WordListLoaded);
    EXPECT_EQ(Words(), (Texts{"aap", "mies", "noot"}));
}

TEST_F(InstallerRun, AUserWhoMayNotCreateTheDatabaseGetsOneMessage)
{
    db->CreateUser("lezer", "woord", "");
    WriteList(Line("aap") + "\n");
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "tl present but not for this user" : "tl missing");
        if (present)
            MakeWordTable();
        Start("lezer", "woord");
        EXPECT_EQ(Run(), (Texts{"Kan de nieuwe database niet aanmaken!"}));
        EXPECT_TRUE(Form1->connectOk->Visible());
        EXPECT_FALSE(Form1->databaseOk->Visible());
        EXPECT_EQ(Counters(), kBlank);
        EXPECT_FALSE(Form1->Button1->Enabled());
        EXPECT_FALSE(Application->Terminated());
    }
    db->Execute("DROP USER lezer@localhost");
}

// Takes the private server's socket out of its place while it lives. The client library
// reads MYSQL_UNIX_PORT once, at its first use, so the path it holds then leads nowhere.
class SocketAway {
public:
    SocketAway() : socket_(std::getenv("MYSQL_UNIX_PORT")), away_(socket_ + ".away")
    {
        std::filesystem::rename(socket_, away_);
    }
    ~SocketAway()
    {
        std::error_code error;
        std::filesystem::rename(away_, socket_, error);
        EXPECT_FALSE(error) << "the server's socket stays at " << away_ << ": " << error.message();
    }

private:
    std::string socket_;
    std::string away_;
};

TEST_F(InstallerRun, AServerThatCannotBeReachedStopsTheRunWithOneMessage)
{
    WriteList(Line("aap") + "\n");
    {
        const SocketAway noServer;
        EXPECT_EQ(Run(), (Texts{"Kan de mySQL server niet vinden!"}));
    }
    EXPECT_FALSE(Form1->connectOk->Visible());
    EXPECT_FALSE(Form1->databaseOk->Visible());
    EXPECT_EQ(Counters(), kBlank);
    EXPECT_EQ(db->Query("SHOW DATABASES LIKE 'tl'"), testdb::Rows{});
    EXPECT_FALSE(Form1->Button1->Enabled());
    EXPECT_FALSE(Application->Terminated());
    // The stopped run leaves only the way out.
    Form1->Widget()->close();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(InstallerRun, AnEmptiedHostBoxReachesTheLocalServer)
{
    WriteList(Line("aap") + "\n");
    Form1->hostET->SetFocus();
    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Key(Qt::Key_Delete);
    ASSERT_EQ(Form1->hostET->Text(), "");
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(DbHost, "");
    EXPECT_EQ(Words(), (Texts{"aap"}));
}

TEST_F(InstallerRun, TextInTheMemoOrACounterBoxChangesNothing)
{
    WriteList(Line("aap") + "\n" + Line("noot") + "\n");
    ASSERT_EQ(ui::FocusName(), "Memo1");
    ui::Key(Qt::Key_A, Qt::ControlModifier);
    ui::Type("nergens beheerder geheim");
    ASSERT_EQ(Form1->Memo1->Lines(), (Texts{"nergens beheerder geheim"}));
    // The counter boxes are hidden until the run, so their text is put there directly.
    for (TEdit *counter : {Form1->gelezenET, Form1->nieuwET, Form1->aanwezigET})
        counter->SetText("7");
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(DbHost, "localhost");
    EXPECT_EQ(DbUser, "root");
    EXPECT_EQ(Counters(), (Texts{"2", "2", "0"}));
    EXPECT_EQ(Words(), (Texts{"aap", "noot"}));
}

// A server that makes every new table with one engine, while it lives.
class EnforcedEngine {
public:
    EnforcedEngine(testdb::Connection &db, const std::string &engine) : db_(db)
    {
        db_.Execute("SET GLOBAL enforce_storage_engine = " + engine);
    }
    ~EnforcedEngine() { db_.Execute("SET GLOBAL enforce_storage_engine = NULL"); }

private:
    testdb::Connection &db_;
};

TEST_F(InstallerRun, ATableThatCannotBeCreatedAsDefinedLeavesTheEmptyDatabase)
{
    WriteList(Line("aap") + "\n");
    // CSV can hold no key; InnoDB could, but the table is to be MyISAM.
    for (const std::string engine : {"CSV", "InnoDB"}) {
        SCOPED_TRACE(engine);
        db->Execute("DROP DATABASE IF EXISTS tl");
        Start();
        {
            const EnforcedEngine enforced(*db, engine);
            EXPECT_EQ(Run(), (Texts{"Kan de nieuwe database niet aanmaken!"}));
        }
        EXPECT_TRUE(Form1->connectOk->Visible());
        EXPECT_FALSE(Form1->databaseOk->Visible());
        EXPECT_EQ(Counters(), kBlank);
        EXPECT_FALSE(Application->Terminated());
        EXPECT_EQ(db->Query("SHOW DATABASES LIKE 'tl'"), (testdb::Rows{{"tl"}}));
        EXPECT_EQ(db->Query("SHOW TABLES FROM tl"), testdb::Rows{});
    }
}

TEST_F(InstallerRun, LinesAreReadByTheLineRules)
{
    const std::string longWord(3000, 'l');
    const std::string blockWord(600000, 'b'); // longer than a read block
    struct Case {
        const char *name;
        std::string bytes;
        Texts counters;
        Texts words;
    };
    const Case cases[] = {
        {"an empty file", "", kBlank, {}},
        {"Ctrl-Z at the start", "\x1a" + Line("aap") + "\n", kBlank, {}},
        {"Ctrl-Z after the last line end", Line("aap") + "\n\x1a", {"1", "1", "0"}, {"aap"}},
        {"Ctrl-Z at the start of a later line", Line("aap") + "\n\x1a" + Line("noot") + "\n", {"1", "1", "0"}, {"aap"}},
        {"Ctrl-Z inside a line is a byte of it", Line("a\x1a" "b") + "\n", {"1", "1", "0"}, {"a\x1a" "b"}},
        {"no line end after the last line", Line("aap") + "\n" + Line("noot"), {"2", "2", "0"}, {"aap", "noot"}},
        {"two line ends at the end", Line("aap") + "\n\n", {"2", "1", "1"}, {"aap"}},
        {"CR LF line ends", Line("aap") + "\r\n" + Line("noot") + "\r\n", {"2", "2", "0"}, {"aap", "noot"}},
        {"a lone CR is removed", "a\rap\t3\t\t\t\t0\t0\n", {"1", "1", "0"}, {"aap"}},
        {"CR alone ends no line", Line("aap") + "\r" + Line("noot") + "\r", {"1", "0", "1"}, {}},
        {"five and seven tabs are refused",
         "vijf\t4\t\t\t\t0\n" "zeven\t5\t\t\t\t0\t0\t\n" + Line("noot") + "\n", {"3", "1", "2"}, {"noot"}},
        {"a 3,000-character line", Line(longWord) + "\n" + Line("noot") + "\n", {"2", "2", "0"},
         {longWord.substr(0, 255), "noot"}},
        {"a line longer than a read block", Line(blockWord) + "\n" + Line("noot") + "\n", {"2", "2", "0"},
         {blockWord.substr(0, 255), "noot"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeWordTable();
        WriteList(c.bytes);
        Start();
        EXPECT_EQ(Run(), kDone);
        EXPECT_EQ(Counters(), c.counters);
        EXPECT_EQ(Words(), c.words);
    }
}

// The server's largest packet, lowered for the connections made while it lives.
class ServerPacketLimit {
public:
    ServerPacketLimit(testdb::Connection &db, size_t limit)
        : db_(db), previous_(db.Query("SELECT @@GLOBAL.max_allowed_packet")[0][0])
    {
        db_.Execute("SET GLOBAL max_allowed_packet = " + std::to_string(limit));
    }
    ~ServerPacketLimit() { db_.Execute("SET GLOBAL max_allowed_packet = " + previous_); }

private:
    testdb::Connection &db_;
    std::string previous_;
};

TEST_F(InstallerRun, ALineLongerThanTheServerTakesIsCountedAsPresent)
{
    constexpr size_t kLimit = 1048576;
    // A word with six empty values: its insert is the word and 48 bytes, and the command
    // byte and the insert must stay below the limit.
    const auto wordOnly = [](const std::string &word) { return word + "\t\t\t\t\t\t"; };
    const std::string longest(kLimit - 2 - 48, 'x');
    const std::string oneTooMany(kLimit - 1 - 48, 'y');
    MakeWordTable();
    WriteList(Line("aap") + "\n" + Line(std::string(2 * kLimit, 'l')) + "\n" + Line("noot") + "\n" +
              Line(std::string(kLimit / 2 + 1000, '\'')) + "\n" + // twice as long once escaped
              Line("mies") + "\n" + wordOnly(longest) + "\n" + wordOnly(oneTooMany) + "\n" + Line("vis") + "\n");
    {
        const ServerPacketLimit limit(*db, kLimit);
        EXPECT_EQ(Run(), kDone);
    }
    EXPECT_EQ(Counters(), (Texts{"8", "5", "3"}));
    EXPECT_EQ(Words(), (Texts{"aap", "mies", "noot", "vis", longest.substr(0, 255)}));
}

TEST_F(InstallerRun, ValuesAreStoredExactlyAsTheFileHasThem)
{
    MakeWordTable();
    // A quote and a backslash in every value, in either order among the texts; a number keeps
    // its digits.
    WriteList(" it's \"q\" \\ \t12\t cat \tr1 \t r2\t5\t6 \n" "caf\xe9\t4\t\t\t\t0\t0\n"
              "o'\\k\t3'\\\tc\\'\tr'\\1\t'r\\2\t5'\\\t6'\\\n");
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(db->Query("SELECT * FROM tl.tlbank"),
              (testdb::Rows{{" it's \"q\" \\ ", "12", " cat ", "r1 ", " r2", "5", "6"},
                            {"caf\xe9", "4", "", "", "", "0", "0"},
                            {"o'\\k", "3", "c\\'", "r'\\1", "'r\\2", "5", "6"}}));
}

TEST_F(InstallerRun, DuplicatesInTheFileAndInTheTableCountAsPresent)
{
    MakeWordTable();
    db->Execute("INSERT INTO tl.tlbank VALUES ('noot', 4, '', '', '', 0, 0)");
    WriteList(Line("aap") + "\n" + Line("noot") + "\n" + Line("aap") + "\n" + Line("AAP") + "\n" + Line("mies") + "\n");
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(Counters(), (Texts{"5", "2", "3"}));
    EXPECT_EQ(Words(), (Texts{"aap", "mies", "noot"}));
}

bool IsNumber(const std::string &text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && (text == "0" || text[0] != '0');
}

TEST_F(InstallerRun, TheCountersAddUpAfterEveryLine)
{
    MakeWordTable();
    WriteList(Line("aap") + "\n" + Line("aap") + "\n\n" + Line("noot") + "\n" + "kort\t4\n" + Line("mies") + "\n");
    // The read count of a line is shown first: the other two boxes still show the line before.
    std::vector<Texts> shown;
    Form1->gelezenET->OnChange = [this, &shown](TObject *) { shown.push_back(Counters()); };
    EXPECT_EQ(Run(), kDone);
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0], (Texts{"1", " ", " "}));
    for (size_t line = 2; line <= shown.size(); ++line) {
        const Texts &counters = shown[line - 1];
        SCOPED_TRACE("line " + std::to_string(line));
        ASSERT_TRUE(IsNumber(counters[0]) && IsNumber(counters[1]) && IsNumber(counters[2]));
        EXPECT_EQ(std::stoi(counters[0]), static_cast<int>(line));
        EXPECT_EQ(std::stoi(counters[1]) + std::stoi(counters[2]), static_cast<int>(line) - 1);
    }
    EXPECT_EQ(Counters(), (Texts{"6", "3", "3"}));
}

// Records the text a box shows each time it is drawn.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(TEdit *edit) { edit->Widget()->installEventFilter(this); }
    bool eventFilter(QObject *widget, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            drawn.push_back(static_cast<QLineEdit *>(widget)->text().toStdString());
        return false;
    }
    Texts drawn;
};

TEST_F(InstallerRun, TheCountersAreDrawnWhileTheListLoads)
{
    MakeWordTable();
    // Every insert takes two milliseconds or more, so the load lasts a second or more on
    // any machine: long enough for the boxes to be drawn several times on the way.
    db->Execute("CREATE TRIGGER tl.traag BEFORE INSERT ON tl.tlbank FOR EACH ROW SET @pauze = SLEEP(0.002)");
    std::string list;
    for (int i = 0; i < 250; ++i)
        list += Line("w" + std::to_string(i)) + "\n" + Line("w" + std::to_string(i)) + "\n"; // new, then present
    WriteList(list);
    PaintRecorder gelezen(Form1->gelezenET), nieuw(Form1->nieuwET), aanwezig(Form1->aanwezigET);
    EXPECT_EQ(Run(), kDone);
    ASSERT_EQ(Counters(), (Texts{"500", "250", "250"}));
    ASSERT_FALSE(gelezen.drawn.empty());
    EXPECT_EQ(gelezen.drawn.front(), "1"); // drawn inside the handler, at the first line
    const std::tuple<const char *, const PaintRecorder &, int> boxes[] = {
        {"gelezenET", gelezen, 500}, {"nieuwET", nieuw, 250}, {"aanwezigET", aanwezig, 250}};
    for (const auto &[name, recorder, last] : boxes) {
        SCOPED_TRACE(name);
        // The counts drawn on the way to the last one, each once: they rise, and there are several.
        std::vector<int> onTheWay;
        for (const std::string &text : recorder.drawn) {
            if (!IsNumber(text) || std::stoi(text) == last || (!onTheWay.empty() && std::stoi(text) == onTheWay.back()))
                continue;
            EXPECT_TRUE(onTheWay.empty() || std::stoi(text) > onTheWay.back()) << text << " after " << onTheWay.back();
            onTheWay.push_back(std::stoi(text));
        }
        EXPECT_GE(onTheWay.size(), 3u) << ::testing::PrintToString(recorder.drawn);
    }
}

TEST_F(InstallerRun, AMissingFileShowsTheErrorBoxAndStopsTheRun)
{
    MakeWordTable();
    const auto boxes = PressVolgende();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "File not found.");
    EXPECT_TRUE(boxes[0].ErrorIcon);
    EXPECT_TRUE(Form1->connectOk->Visible());
    EXPECT_TRUE(Form1->databaseOk->Visible());
    EXPECT_EQ(Counters(), kBlank);
    EXPECT_FALSE(WordListLoaded);
    EXPECT_FALSE(Application->Terminated());
}

// A FIFO without a writer would hold the opening, /dev/zero would load for ever.
TEST_F(InstallerRun, AWordListThatIsNoRegularFileIsRefusedAtOnce)
{
    struct Case {
        const char *name;
        std::function<void(const std::filesystem::path &)> make;
    };
    const Case cases[] = {
        {"a FIFO without a writer", [](const auto &path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const auto &path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a directory", [](const auto &path) { std::filesystem::create_directory(path); }},
    };
    MakeWordTable();
    const auto list = folder.Path() / "tlbank.txt";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        std::filesystem::remove_all(list);
        c.make(list);
        alarm(10); // a run that does not come back ends the test program instead of holding it
        const auto boxes = PressVolgende();
        alarm(0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, "File access denied.");
        EXPECT_TRUE(boxes[0].ErrorIcon);
        EXPECT_TRUE(Form1->databaseOk->Visible());
        EXPECT_EQ(Counters(), kBlank);
        EXPECT_FALSE(WordListLoaded);
    }
}

TEST_F(InstallerRun, ALostConnectionStopsTheLoading)
{
    MakeWordTable();
    constexpr int kLines = 30000;
    std::string list;
    for (int i = 0; i < kLines; ++i)
        list += Line("w" + std::to_string(100000 + i)) + "\n";
    WriteList(list);
    // The server ends the installer's connection once part of the list is in. The killer
    // gives up when the run ends first or after 20 seconds; its errors are reported here,
    // as an exception leaving a thread would end the whole program.
    std::atomic<bool> killed = false;
    std::string killerError; // read only after the join
    const std::string ours = std::to_string(mysql_thread_id(db->Handle()));
    std::jthread killer([&killed, &killerError, ours](std::stop_token runEnded) {
        try {
            testdb::Connection admin;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::stoi(admin.Query("SELECT count(*) FROM tl.tlbank")[0][0]) < 1000) {
                if (runEnded.stop_requested() || std::chrono::steady_clock::now() > deadline)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const auto ids =
                admin.Query("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = 'tl' AND ID <> " + ours);
            if (ids.size() == 1) {
                admin.Execute("KILL " + ids[0][0]);
                killed = true;
            }
        } catch (const std::exception &e) {
            killerError = e.what();
        }
    });
    const Texts boxes = Run();
    killer.request_stop();
    killer.join();
    ASSERT_EQ(killerError, "");
    ASSERT_TRUE(killed) << "the connection was not ended while the list loaded";
    EXPECT_EQ(boxes, (Texts{"Kan de mySQL server niet vinden!"}));
    EXPECT_FALSE(WordListLoaded);
    EXPECT_FALSE(Application->Terminated());
    const Texts counters = Counters();
    EXPECT_EQ(counters[2], "0");
    EXPECT_EQ(counters[0], counters[1]);
    // The insert in flight may have been stored without its answer reaching the loader.
    const int stored = std::stoi(db->Query("SELECT count(*) FROM tl.tlbank")[0][0]);
    const int added = std::stoi(counters[1]);
    EXPECT_TRUE(stored == added || stored == added + 1) << stored << " stored, " << added << " counted";
    EXPECT_LT(stored, kLines);
}

TEST_F(InstallerRun, AnInsertKilledWhileItRunsStopsTheLoading)
{
    MakeWordTable();
    WriteList(Line("aap") + "\n" + Line("noot") + "\n");
    Texts boxes;
    {
        const testdb::LockedTable killer("tl.tlbank", 5, testdb::LockedTable::Waiter::Killed);
        boxes = Run();
    }
    EXPECT_EQ(boxes, (Texts{"Kan de mySQL server niet vinden!"}));
    EXPECT_FALSE(WordListLoaded);
    EXPECT_EQ(Counters(), kBlank);
    EXPECT_EQ(Words(), Texts{});
}

TEST_F(InstallerRun, AnInsertWaitsForItsAnswerPastTheStatementBound)
{
    MakeWordTable();
    // The server holds the insert half again as long as a step may take, as on a full disk.
    db->Execute("CREATE TRIGGER tl.traag BEFORE INSERT ON tl.tlbank FOR EACH ROW SET @wacht = SLEEP("
                + std::to_string(1.5 * std::chrono::duration<double>(ShortBounds::Bound).count()) + ")");
    WriteList(Line("aap") + "\n");
    const ShortBounds bounds;
    EXPECT_EQ(Run(), kDone);
    EXPECT_EQ(Words(), Texts{"aap"});
}

// Through a relay that breaks off or holds the server's answer to one step: a step before
// the loading waits no longer than its bound, and a connection lost or out of time at any
// step is a server that cannot be reached, with no mark for that step.
struct BrokenStepCase {
    const char *name;
    bool tablePresent;
    std::function<void(relay::Relay &)> fault;
    bool connectMarked;
    bool databaseMarked;
};

void PrintTo(const BrokenStepCase &c, std::ostream *out)
{
    *out << c.name;
}

class BrokenStep : public InstallerRun, public ::testing::WithParamInterface<BrokenStepCase> {};

TEST_P(BrokenStep, StopsTheRunAsAServerThatCannotBeReached)
{
    const BrokenStepCase &c = GetParam();
    if (c.tablePresent)
        MakeWordTable();
    WriteList(Line("aap") + "\n" + Line("noot") + "\n");
    Form1->hostET->SetText(relay::Relay::Host);
    const ShortBounds bounds;
    relay::Relay relay;
    c.fault(relay);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), (Texts{"Kan de mySQL server niet vinden!"}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3 * ShortBounds::Bound);
    EXPECT_EQ(Form1->connectOk->Visible(), c.connectMarked);
    EXPECT_EQ(Form1->databaseOk->Visible(), c.databaseMarked);
    EXPECT_FALSE(WordListLoaded);
    EXPECT_FALSE(Application->Terminated());
}

std::function<void(relay::Relay &)> AtStep(const std::string &packet, relay::Act act)
{
    return [=](relay::Relay &r) { r.Break(packet, relay::Point::Awaiting, act); };
}

INSTANTIATE_TEST_SUITE_P(
    InstallerRun, BrokenStep,
    ::testing::Values(
        BrokenStepCase{"HeldAfterTheLogin", false, [](relay::Relay &r) { r.HoldAfterLogin(); }, false, false},
        BrokenStepCase{"SelectHeld", true, AtStep(relay::SelectingDatabase("tl"), relay::Act::Hold), true, false},
        // Not taken for a database that is missing.
        BrokenStepCase{"SelectCut", true, AtStep(relay::SelectingDatabase("tl"), relay::Act::Cut), true, false},
        BrokenStepCase{"CreateDatabaseHeld", false, AtStep(relay::QueryStarting("CREATE DATABASE"), relay::Act::Hold),
                       true, false},
        BrokenStepCase{"CreateTableCut", false, AtStep(relay::QueryStarting("CREATE TABLE"), relay::Act::Cut), true,
                       false},
        BrokenStepCase{"PacketLimitHeld", true,
                       AtStep(relay::QueryStarting("SELECT @@max_allowed_packet"), relay::Act::Hold), true, true},
        BrokenStepCase{"InsertCut", true, AtStep(relay::QueryStarting("insert into tlbank"), relay::Act::Cut), true,
                       true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WordListPath, FollowsTheCommandLine)
{
    struct Case {
        Texts arguments;
        std::string exeName;
        std::string path;
    };
    const Case cases[] = {
        {{"/data/woorden"}, "/opt/tavlo/tlvuller", "/data/woorden/tlbank.txt"},
        {{"/data/woorden/"}, "/opt/tavlo/tlvuller", "/data/woorden//tlbank.txt"},
        {{"woorden"}, "/opt/tavlo/tlvuller", "woorden/tlbank.txt"},
        {{"/a", "/b"}, "/opt/tavlo/tlvuller", "/a/tlbank.txt"},
        {{"", "/b"}, "/opt/tavlo/tlvuller", "/b/tlbank.txt"},
        {{""}, "/opt/tavlo/tlvuller", "/opt/tavlo/tlbank.txt"},
        {{}, "/opt/tavlo/tlvuller", "/opt/tavlo/tlbank.txt"},
        {{}, "/opt/tavlo/TLVULLER", "tlbank.txt"},
        {{}, "/opt/tavlo/tlvuller2", "tlbank.txt"},
        {{}, "/opt/tlvuller/vuller", "tlbank.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordListFile(c.arguments, c.exeName), c.path) << c.exeName << " " << ::testing::PrintToString(c.arguments);
}

// Opens the file and reads its first line in a child process, which may first give up
// its rights or its files; gives the message of the error raised, "" for none.
std::string OpenError(const std::string &path, void (*prepare)() = nullptr)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string message;
        if (prepare)
            prepare();
        try {
            TWordListFile file(path, 1 << 20);
            std::string line;
            file.ReadLine(line);
        } catch (const EInOutError &e) {
            message = e.Message;
        }
        ssize_t ignored = write(fds[1], message.data(), message.size());
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return message;
}

void AsNobody()
{
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
        _exit(1);
}

void WithoutFreeFiles()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_NOFILE, &none);
}

TEST(WordListFileLines, HoldALineUpToTheLimitAndPassOverTheRest)
{
    const std::string blockLine(600000, 'b'); // longer than a read block
    struct Case {
        const char *name;
        std::string bytes;
        size_t limit;
        Texts lines;
    };
    const Case cases[] = {
        {"a line longer than the limit", "abcdef\nxy\n", 4, {"abcd", "xy"}},
        {"a line as long as the limit", "abcd\nxy", 4, {"abcd", "xy"}},
        {"removed carriage returns take no room", "ab\r\rcd\r\nef\n", 4, {"abcd", "ef"}},
        {"over several read blocks", blockLine + "\n" + "noot\n", 300000, {blockLine.substr(0, 300000), "noot"}},
    };
    TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir.Path() / "tlbank.txt", c.bytes);
        TWordListFile file((dir.Path() / "tlbank.txt").string(), c.limit);
        Texts lines;
        for (std::string line; file.ReadLine(line);)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(WordListFileLines, AFileWithoutLineEndsKeepsMemoryBounded)
{
    // A child reads a terabyte of zeros, one line far longer than the alarm's three seconds
    // let it read, with 256 MiB more room than it holds now; running out of memory first
    // would end the reading instead. The file is sparse, so it takes no room on the disk.
    TempDir dir;
    const auto list = dir.Path() / "tlbank.txt";
    WriteFileBytes(list, "");
    std::filesystem::resize_file(list, std::uintmax_t{1} << 40);
    const pid_t child = fork();
    if (child == 0) {
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        const rlim_t room = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
        const rlimit memory{room, room};
        setrlimit(RLIMIT_AS, &memory);
        alarm(3);
        try {
            TWordListFile file(list.string(), 1 << 20);
            for (std::string line; file.ReadLine(line);) {
            }
        } catch (...) {
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << "status " << status;
}

TEST(WordListFileErrors, GiveTheMessagesOfTheCause)
{
    TempDir dir;
    const auto file = [&dir](const std::string &name) { return (dir.Path() / name).string(); };
    WriteFileBytes(dir.Path() / "tlbank.txt", Line("aap") + "\n");
    WriteFileBytes(dir.Path() / "plain", "");
    std::filesystem::create_directory(dir.Path() / "folder.txt");
    WriteFileBytes(dir.Path() / "closed.txt", Line("aap") + "\n");
    chmod(file("closed.txt").c_str(), 0);
    std::filesystem::create_symlink("loop.txt", dir.Path() / "loop.txt");

    EXPECT_EQ(OpenError(file("tlbank.txt")), "");
    EXPECT_EQ(OpenError(file("missing.txt")), "File not found");
    EXPECT_EQ(OpenError(file("nowhere/tlbank.txt")), "Invalid filename");
    EXPECT_EQ(OpenError(file("plain/tlbank.txt")), "Invalid filename");
    EXPECT_EQ(OpenError(file("folder.txt")), "File access denied");
    EXPECT_EQ(OpenError(file("closed.txt"), AsNobody), "File access denied");
    EXPECT_EQ(OpenError(file("tlbank.txt"), WithoutFreeFiles), "Too many open files");
    EXPECT_EQ(OpenError(file("loop.txt")), "I/O error " + std::to_string(ELOOP));
}

} // namespace
