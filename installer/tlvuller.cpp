/*
 * Fills the word database in three steps, run once from the Volgende button: connect to the
 * server, select the database or create it with its word table, then insert each line of the word
 * list file. Each step sets a global flag (Connected, DatabaseReady, WordListLoaded) that the next
 * step checks. A failure therefore reports itself, and the later steps return at once. Calls on
 * the connection go through Recorded, which keeps the error number in LastStatus. TWordListFile
 * reads the list in blocks and hands it out line by line, cutting each line at the server's packet
 * limit.
 */
#include "tlvuller.h"

#include "sysutils.h"
#include "wordserver.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

TForm1 *Form1 = nullptr;
std::string DbHost, DbUser, DbPassword;
bool Connected = false;
bool DatabaseReady = false;
bool WordListLoaded = false;
std::string DbName;
MYSQL *Conn = nullptr;
// Holds the error number of the last recorded call; SelectDatabase reads it to choose between
// using the database and creating it.
int LastStatus = 0;
// Holds the last statement built, kept between lines of the loading loop. A line too long to build
// leaves the previous text here, but the mayFit test keeps that text from being sent.
std::string SqlText;

TForm1::TForm1(TApplication *) : TForm("Form1")
{
    SetCaption("Tavlo database installer");
    SetPosition(poDesigned);
    SetDesignedPlace(231, 125);
    SetOuterSize(416, 316);

    Memo1 = new TMemo(this, "Memo1",
                      {"Dit programma installeert de Tavlo database op uw systeem.",
                       "Tavlo maakt gebruik van een mySQL database. Om de",
                       "database te vullen moet dit programma weten hoe de database benaderd ",
                       "moet worden. Geef daarvoor hieronder de juiste gegevens in. Weet u niet waar",
                       "het hier over gaat, dan kunt u waarschijnlijk de standaard waardes accepteren.",
                       "In dat geval wordt geprobeerd de database op het lokale systeem te installeren."},
                      {8, 8, 385, 89});
    GroupBox1 = new TGroupBox(this, "GroupBox1", " mySQL parameters ", {8, 112, 385, 121});
    Label1 = new TLabel(GroupBox1, "Label1", "&Host:", {16, 32, 25, 13});
    Label2 = new TLabel(GroupBox1, "Label2", "&Username:", {16, 64, 51, 13});
    Label3 = new TLabel(GroupBox1, "Label3", "&Password:", {16, 96, 49, 13});
    hostET = new TEdit(GroupBox1, "hostET", "localhost", {80, 24, 289, 21});
    userET = new TEdit(GroupBox1, "userET", "", {80, 56, 289, 21});
    passwdET = new TEdit(GroupBox1, "passwdET", "", {80, 88, 289, 21});
    passwdET->SetPasswordChar('*');
    Button1 = new TButton(this, "Button1", "&Volgende", {320, 248, 75, 25});
    Button2 = new TButton(this, "Button2", "&Annuleren", {232, 248, 75, 25});
    GroupBox2 = new TGroupBox(this, "GroupBox2", " Voortgang installatie ", {8, 8, 385, 217});
    GroupBox2->SetVisible(false);
    Label4 = new TLabel(GroupBox2, "Label4", "Contact zoeken met de mySQL database server", {16, 24, 226, 13});
    Label5 = new TLabel(GroupBox2, "Label5", "Controle aanwezigheid en zonodig aanmaken database", {16, 48, 262, 13});
    connectOk = new TLabel(GroupBox2, "connectOk", "(ok)", {304, 24, 18, 13});
    connectOk->SetVisible(false);
    databaseOk = new TLabel(GroupBox2, "databaseOk", "(ok)", {304, 48, 18, 13});
    databaseOk->SetVisible(false);
    GroupBox3 = new TGroupBox(GroupBox2, "GroupBox3", " Vullen database ", {16, 80, 353, 121});
    Label6 = new TLabel(GroupBox3, "Label6", "Gelezen:", {16, 32, 42, 13});
    Label7 = new TLabel(GroupBox3, "Label7", "Nieuw:", {16, 64, 33, 13});
    Label8 = new TLabel(GroupBox3, "Label8", "Al aanwezig:", {16, 96, 60, 13});
    gelezenET = new TEdit(GroupBox3, "gelezenET", " ", {88, 24, 249, 21});
    nieuwET = new TEdit(GroupBox3, "nieuwET", " ", {88, 56, 249, 21});
    aanwezigET = new TEdit(GroupBox3, "aanwezigET", " ", {88, 88, 249, 21});
    nieuwET->SetTabOrder(0);

    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    Button2->OnClick = [this](TObject *s) { Button2Click(s); };
}

void TForm1::Button1Click(TObject *)
{
    Memo1->SetVisible(false);
    GroupBox1->SetVisible(false);
    Button1->SetEnabled(false); // one run per start
    GroupBox2->SetVisible(true);
    ConnectServer();
    SelectDatabase();
    LoadWordList();
    // A failure in any step has already shown its message and leaves the progress page open. With
    // Button1 disabled, the user can only close the window.
    if (WordListLoaded) {
        ShowMessage("Aanmaken database voltooid.");
        Close();
    }
}

void TForm1::Button2Click(TObject *)
{
    Close();
}

namespace {

// The settings as typed on the parameter page, and a fresh run.
void InitParameters(TForm1 *form)
{
    DbHost = form->hostET->Text();
    DbUser = form->userET->Text();
    DbPassword = form->passwdET->Text();
    Connected = false;
    DatabaseReady = false;
    WordListLoaded = false;
    DbName = "tl";
}

using wordserver::Outcome;

// The outcome of a call on the connection, its status kept for the run: 0 when it was
// answered, else the client library's error.
Outcome Recorded(Outcome outcome)
{
    // mysql_errno is read right after the call, before any other call on Conn can overwrite it.
    LastStatus = outcome == Outcome::Answered ? 0 : static_cast<int>(mysql_errno(Conn));
    return outcome;
}

// The steps before the loading wait no longer than the statement bound.
Outcome Select(const std::string &name)
{
    return Recorded(wordserver::SelectDatabase(Conn, name, wordserver::ProgramBounds.Statement));
}

Outcome Run(const std::string &statement)
{
    return Recorded(wordserver::Query(Conn, statement, wordserver::ProgramBounds.Statement));
}

} // namespace

void TForm1::ConnectServer()
{
    // The parameters are taken from the page only while DbHost is empty, which it is before the
    // first run.
    if (DbHost.empty())
        InitParameters(this);
    // The handle stays in Conn even when the connect fails, and main closes it at exit.
    Conn = mysql_init(nullptr);
    if (wordserver::Connect(Conn, DbHost, DbUser, DbPassword, wordserver::ProgramBounds.Connect)
        != Outcome::Answered) {
        ShowMessage("Kan de mySQL server niet vinden!");
        return;
    }
    Connected = true;
    connectOk->SetVisible(true);
}

void TForm1::SelectDatabase()
{
    if (!Connected)
        return;
    if (wordserver::Unreachable(Select(DbName))) {
        ShowMessage("Kan de mySQL server niet vinden!");
        return;
    }
    // Any refusal other than an unreachable server, whatever its error number, leads to an attempt
    // to create the database.
    if (LastStatus != 0) {
        CreateDatabase();
        return;
    }
    // An existing database is used as it is.
    databaseOk->SetVisible(true);
    DatabaseReady = true;
}

void TForm1::CreateDatabase()
{
    // Each step runs only when the one before was answered (create, select, then make the word
    // table), so outcome holds the first failing result.
    Outcome outcome = Run("CREATE DATABASE " + DbName);
    if (outcome == Outcome::Answered)
        outcome = Select(DbName);
    if (outcome == Outcome::Answered) {
        SqlText = CreateWordTableStatement;
        outcome = Run(SqlText);
    }
    // What was made before the failing call stays on the server.
    if (wordserver::Unreachable(outcome)) {
        ShowMessage("Kan de mySQL server niet vinden!");
        return;
    }
    if (outcome != Outcome::Answered) {
        ShowMessage("Kan de nieuwe database niet aanmaken!");
        return;
    }
    databaseOk->SetVisible(true);
    DatabaseReady = true;
}

namespace {

std::vector<std::string> ProgramArguments()
{
    std::vector<std::string> arguments;
    for (int i = 1; i <= Application->ParamCount(); ++i)
        arguments.push_back(Application->ParamStr(i));
    return arguments;
}

constexpr std::string_view kInsertStart = "insert into tlbank values (";

} // namespace

void TForm1::LoadWordList()
{
    if (!DatabaseReady)
        return;
    long long LinesRead = 0;
    long long WordsAdded = 0;
    long long WordsPresent = 0;
    const std::string WordListPath = WordListFile(ProgramArguments(), Application->ExeName());
    // A statement is longer than its line, so a line cut short at the limit still does not
    // fit, and every line that fits is read whole.
    size_t packetLimit = 0;
    // The server's largest packet size is asked for once; it bounds both the line length read and
    // the statements sent.
    if (wordserver::Unreachable(wordserver::PacketLimit(Conn, wordserver::ProgramBounds.Statement, packetLimit))) {
        ShowMessage("Kan de mySQL server niet vinden!");
        return;
    }
    {
        // If opening the file fails, EInOutError is thrown out of this method with the message
        // chosen by RaiseFileError.
        TWordListFile file(WordListPath, packetLimit);
        std::string line;
        while (file.ReadLine(line)) {
            // The statement is the line between the fixed text and two quotes, lengthened by
            // the escaping: a line too long as it stands is not even built.
            const bool mayFit = wordserver::FitsInOnePacket(kInsertStart.size() + line.size() + 3, packetLimit);
            if (mayFit)
                SqlText = std::string(kInsertStart) + TabsToSeparators(line) + ")";
            ++LinesRead;
            if (!mayFit || !wordserver::FitsInOnePacket(SqlText.size(), packetLimit)) {
                ++WordsPresent; // not sent: the server would end the connection over it
            } else {
                // An insert waits for its answer: a server whose disk is full holds it until
                // it has room.
                const Outcome outcome = Recorded(wordserver::Query(Conn, SqlText, wordserver::NoBound));
                if (outcome == Outcome::Answered) {
                    ++WordsAdded;
                } else if (wordserver::Unreachable(outcome)) {
                    // The boxes keep the counts of the lines before this one.
                    ShowMessage("Kan de mySQL server niet vinden!");
                    return;
                } else if (wordserver::RefusesThisLine(Conn)) {
                    ++WordsPresent;
                } else {
                    ShowMessage("Kan de woorden niet in de database opslaan!");
                    return;
                }
            }
            // The boxes are updated after every line, whether it was sent or only counted.
            gelezenET->SetText(IntToStr(LinesRead));
            nieuwET->SetText(IntToStr(WordsAdded));
            aanwezigET->SetText(IntToStr(WordsPresent));
        }
    }
    // This is reached only when the whole file was read. Every early return leaves WordListLoaded
    // false, so no completion message follows.
    WordListLoaded = true;
}

// Turns the tab-separated fields of a line into quoted, escaped values joined by commas: "kat\tzn"
// becomes 'kat','zn', an empty line becomes '', and a trailing tab adds an empty last field.
std::string TForm1::TabsToSeparators(const std::string &Line)
{
    std::string list = "'";
    size_t start = 0;
    for (size_t tab; (tab = Line.find('\t', start)) != std::string::npos; start = tab + 1) {
        list += EscapeString(Conn, Line.substr(start, tab - start));
        list += "','";
    }
    list += EscapeString(Conn, Line.substr(start));
    list += '\'';
    return list;
}

// The first non-empty argument names the directory of tlbank.txt. Without one, a program named
// exactly tlvuller looks beside itself, so "/opt/tl/tlvuller" gives "/opt/tl/tlbank.txt". Any
// other name, such as "tlvuller2", looks in the current directory.
std::string WordListFile(const std::vector<std::string> &arguments, const std::string &exeName)
{
    for (const std::string &argument : arguments) {
        if (!argument.empty())
            return argument + "/tlbank.txt";
    }
    const size_t nameStart = exeName.rfind('/') + 1; // 0 without a directory
    if (exeName.compare(nameStart, std::string::npos, "tlvuller") == 0)
        return exeName.substr(0, nameStart) + "tlbank.txt";
    return "tlbank.txt";
}

namespace {

// Checks whether the directory part of the path exists: "tlbank.txt" checks "." and "/tlbank.txt"
// checks "/".
bool DirectoryExists(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat status;
    return stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

[[noreturn]] void RaiseFileError(int error, const std::string &path)
{
    switch (error) {
    case ENOENT:
        // A missing file in an existing directory is reported as not found, and a missing
        // directory as an invalid name.
        throw EInOutError(DirectoryExists(path) ? "File not found" : "Invalid filename");
    case ENOTDIR:
    case ENAMETOOLONG:
        throw EInOutError("Invalid filename");
    case EMFILE:
    case ENFILE:
        throw EInOutError("Too many open files");
    case EACCES:
    case EPERM:
        throw EInOutError("File access denied");
    default:
        throw EInOutError("I/O error " + std::to_string(error));
    }
}

constexpr size_t kReadBlock = 256 * 1024;
constexpr char kCtrlZ = 26;

} // namespace

TWordListFile::TWordListFile(const std::string &path, size_t longestLine)
    : path_(path), longestLine_(longestLine), fd_(OpenRegularFile(path, SIZE_MAX)), buffer_(kReadBlock)
{
    // Only a regular file is read: a FIFO would hold the window, a device might never end.
    if (fd_ < 0)
        RaiseFileError(errno, path_);
}

TWordListFile::~TWordListFile()
{
    // fd_ is open here, because the constructor throws before an object with a failed descriptor
    // exists.
    close(fd_);
}

// Refills the whole buffer from its start. A read interrupted by a signal is retried and any other
// error throws. Zero bytes mark the end, so later calls return false without reading.
bool TWordListFile::Fill()
{
    if (ended_)
        return false;
    ssize_t count;
    do {
        count = read(fd_, buffer_.data(), buffer_.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        RaiseFileError(errno, path_);
    pos_ = 0;
    end_ = static_cast<size_t>(count);
    ended_ = count == 0;
    return !ended_;
}

bool TWordListFile::ReadLine(std::string &line)
{
    line.clear();
    if (pos_ == end_ && !Fill())
        return false;
    // A Ctrl-Z ends the file only as the first character of a line; elsewhere it stays in the
    // line. It ends reading for good, since ended_ stops Fill.
    if (buffer_[pos_] == kCtrlZ) {
        ended_ = true;
        pos_ = end_;
        return false;
    }
    for (;;) {
        const char *start = buffer_.data() + pos_;
        const char *stop = buffer_.data() + end_;
        const char *lineFeed = static_cast<const char *>(memchr(start, '\n', end_ - pos_));
        const char *textEnd = lineFeed ? lineFeed : stop;
        // Carriage returns are dropped anywhere in the line, not only before the line feed. Text
        // past longestLine_ characters is skipped but still consumed up to the line feed.
        for (const char *p = start; p < textEnd && line.size() < longestLine_;) {
            const char *cr = static_cast<const char *>(memchr(p, '\r', static_cast<size_t>(textEnd - p)));
            const char *pieceEnd = cr ? cr : textEnd;
            line.append(p, std::min(static_cast<size_t>(pieceEnd - p), longestLine_ - line.size()));
            p = cr ? cr + 1 : textEnd;
        }
        if (lineFeed) {
            pos_ = static_cast<size_t>(lineFeed + 1 - buffer_.data());
            return true;
        }
        // With no line feed in this block, the line goes on in the next block or ends with the
        // file.
        pos_ = end_;
        if (!Fill())
            return true; // the last line needs no line end
    }
}
