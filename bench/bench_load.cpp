// Loading the Dutch word list on the server that MYSQL_UNIX_PORT names, three ways side by
// side, each into a fresh word table:
//   (a) a bare loop sending the loader's single-row inserts, built beforehand, over the
//       same kind of connection (the socket, latin1, lenient session);
//   (b) the installer's own loader, run in its window as the program runs it;
//   (c) the server's bulk load, LOAD DATA, for reference.
// (a) and (b) take the list in slices, turn about and in alternating order, so that a
// change in the machine's load falls on both alike.
//
//   bench_load [LINES]    load only the first LINES lines of the list
//
// (b) creates the word database tl, so the server must not hold one already.
#include "forms.h"
#include "tlvuller.h"
#include "worddb.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    double seconds;
    long long rows;
};

[[noreturn]] void Fail(const std::string &message)
{
    fprintf(stderr, "bench_load: %s\n", message.c_str());
    exit(2);
}

void Execute(MYSQL *conn, const std::string &statement)
{
    if (mysql_query(conn, statement.c_str()) != 0)
        Fail(std::string(mysql_error(conn)) + " in: " + statement.substr(0, 200));
}

long long CountRows(MYSQL *conn, const std::string &table)
{
    Execute(conn, "SELECT count(*) FROM " + table);
    StoredResult result(conn);
    return atoll(mysql_fetch_row(result.get())[0]);
}

void MakeWordTable(MYSQL *conn, const std::string &database)
{
    Execute(conn, "DROP DATABASE IF EXISTS " + database);
    Execute(conn, "CREATE DATABASE " + database);
    if (mysql_select_db(conn, database.c_str()) != 0)
        Fail(mysql_error(conn));
    Execute(conn, CreateWordTableStatement);
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr size_t kSliceLines = 10000;

// (a): the inserts of a slice, built before the clock starts.
class BareLoop {
public:
    BareLoop()
    {
        conn_ = mysql_init(nullptr);
        if (!ConnectWordServer(conn_, "localhost", "root", ""))
            Fail("cannot connect as root");
        MakeWordTable(conn_, "tlbench_bare");
    }
    ~BareLoop()
    {
        Execute(conn_, "DROP DATABASE tlbench_bare");
        mysql_close(conn_);
    }
    double Load(const std::vector<std::string> &lines)
    {
        std::vector<std::string> statements;
        statements.reserve(lines.size());
        for (const std::string &line : lines) {
            std::string values = "'";
            size_t start = 0;
            for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                values += EscapeString(conn_, line.substr(start, tab - start)) + "','";
            statements.push_back("insert into tlbank values (" + values + EscapeString(conn_, line.substr(start)) + "')");
        }
        const auto start = Clock::now();
        for (const std::string &statement : statements)
            mysql_query(conn_, statement.c_str()); // refused rows pass, as in the loader
        return SecondsSince(start);
    }
    long long Rows() { return CountRows(conn_, "tlbank"); }

private:
    MYSQL *conn_;
};

// (b): the installer's window after its first two steps; each slice is its word-list file.
class InstallerLoad {
public:
    InstallerLoad()
    {
        // Any message box would be a failure; it is shown on stderr and answered.
        QObject::connect(&answer_, &QTimer::timeout, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                fprintf(stderr, "bench_load: the installer says: %s\n", qPrintable(box->text()));
                box->done(QMessageBox::Ok);
            }
        });
        answer_.start(50);
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->Show();
        // Drawn once, as the user sees it before pressing the button.
        QApplication::processEvents();
        Form1->userET->SetText("root");
        Form1->ConnectServer();
        Form1->SelectDatabase();
        if (!DatabaseReady)
            Fail("the installer could not make the database tl");
    }
    ~InstallerLoad() { Execute(Conn, "DROP DATABASE tl"); }
    // The slice is written to tlbank.txt in the current folder, where the loader reads it.
    double Load(const std::vector<std::string> &lines)
    {
        {
            std::ofstream out("tlbank.txt", std::ios::binary | std::ios::trunc);
            for (const std::string &line : lines)
                out << line << '\n';
        }
        WordListLoaded = false;
        const auto start = Clock::now();
        Form1->LoadWordList();
        const double seconds = SecondsSince(start);
        if (!WordListLoaded)
            Fail("the installer did not load the whole list");
        return seconds;
    }
    long long Rows() { return CountRows(Conn, "tlbank"); }

private:
    QTimer answer_;
};

Result BulkLoad(const std::string &file)
{
    MYSQL *conn = mysql_init(nullptr);
    const unsigned int allowLocal = 1;
    mysql_options(conn, MYSQL_SET_CHARSET_NAME, "latin1");
    mysql_options(conn, MYSQL_OPT_LOCAL_INFILE, &allowLocal);
    if (!mysql_real_connect(conn, "localhost", "root", "", nullptr, 0, nullptr, 0))
        Fail(mysql_error(conn));
    MakeWordTable(conn, "tlbench_bulk");
    const std::string rest = " IGNORE INTO TABLE tlbank CHARACTER SET latin1 FIELDS TERMINATED BY '\\t' "
                             "ESCAPED BY '' LINES TERMINATED BY '\\n'";
    const std::string name = "'" + EscapeString(conn, file) + "'";
    const auto start = Clock::now();
    // The server runs as this user, so it may read the file itself where LOCAL is off.
    if (mysql_query(conn, ("LOAD DATA LOCAL INFILE " + name + rest).c_str()) != 0) {
        fprintf(stderr, "bench_load: LOAD DATA LOCAL refused (%s); the server reads the file\n", mysql_error(conn));
        Execute(conn, "LOAD DATA INFILE " + name + rest);
    }
    const Result result{SecondsSince(start), CountRows(conn, "tlbank")};
    Execute(conn, "DROP DATABASE tlbench_bulk");
    mysql_close(conn);
    return result;
}

// The offscreen platform says at every window what it cannot do; that is no news.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        abort();
}

void Report(const char *name, const std::vector<std::string> &lines, const Result &result)
{
    printf("%-40s %9.0f lines/s  %7.2f s  %lld rows stored\n", name, lines.size() / result.seconds, result.seconds,
           result.rows);
}

} // namespace

int main(int argc, char **argv)
{
    const char *socket = getenv("MYSQL_UNIX_PORT");
    if (!socket || !*socket)
        Fail("set MYSQL_UNIX_PORT to the socket of a scratch server (scripts/dbserver start DIR)");
    const long long limit = argc > 1 ? atoll(argv[1]) : 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(QuietMessages);
    // The installer takes its first argument as the word list's folder: it gets none.
    int programOnly = 1;
    TApplication application(programOnly, argv);

    MYSQL *root = mysql_init(nullptr);
    if (!ConnectWordServer(root, "localhost", "root", ""))
        Fail("cannot connect as root");
    if (mysql_select_db(root, "tl") == 0)
        Fail("the server already holds the database tl; use a scratch server");
    mysql_close(root);

    static char folder[] = "/tmp/bench_load-XXXXXX";
    if (!mkdtemp(folder))
        Fail("cannot make a temporary folder");
    std::atexit([] { std::filesystem::remove_all(folder); });
    const std::string makeList = std::string(TAVLO_SOURCE_DIR) + "/scripts/make-wordlist " + folder + " >&2";
    if (system(makeList.c_str()) != 0)
        Fail("scripts/make-wordlist failed");
    const std::string file = std::string(folder) + "/tlbank.txt";
    std::vector<std::string> lines;
    {
        std::ifstream in(file, std::ios::binary);
        for (std::string line; (limit == 0 || static_cast<long long>(lines.size()) < limit) && std::getline(in, line);)
            lines.push_back(line);
    }
    if (limit > 0) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const std::string &line : lines)
            out << line << '\n';
    }
    // This program is not called tlvuller, so the installer reads tlbank.txt from here.
    const std::string whole = file + ".whole";
    std::filesystem::rename(file, whole);
    if (chdir(folder) != 0)
        Fail("cannot enter the temporary folder");

    printf("Dutch word list: %zu lines, in slices of %zu\n", lines.size(), kSliceLines);
    double bareSeconds = 0;
    double loaderSeconds = 0;
    long long bareRows = 0;
    long long loaderRows = 0;
    {
        BareLoop bare;
        InstallerLoad loader;
        for (size_t first = 0, round = 0; first < lines.size(); first += kSliceLines, ++round) {
            const std::vector<std::string> slice(lines.begin() + static_cast<long>(first),
                                                 lines.begin() + static_cast<long>(std::min(lines.size(), first + kSliceLines)));
            if (round % 2 == 0) {
                bareSeconds += bare.Load(slice);
                loaderSeconds += loader.Load(slice);
            } else {
                loaderSeconds += loader.Load(slice);
                bareSeconds += bare.Load(slice);
            }
        }
        bareRows = bare.Rows();
        loaderRows = loader.Rows();
    }
    Report("(a) bare loop of single-row inserts", lines, {bareSeconds, bareRows});
    Report("(b) the installer's LoadWordList", lines, {loaderSeconds, loaderRows});
    const Result bulk = BulkLoad(whole);
    Report("(c) LOAD DATA", lines, bulk);

    const double ratio = bareSeconds / loaderSeconds;
    printf("(b) / (a): %.1f %%  (required: at least 80 %%)\n", 100 * ratio);
    printf("(c) / (a): %.1f times as fast\n", bareSeconds / bulk.seconds);
    return ratio >= 0.8 ? 0 : 1;
}
