// How much the finder adds to the search for ten empty boxes: from the click on ZoekKnop to
// a filled list, against a bare C client sending the same statement and fetching the same
// rows, on the same server, in one run.
//
//   MYSQL_UNIX_PORT=<socket> build/bench/bench_search [repetitions]
//
// The server is reached as root with an empty password. When it has no table tl.tlbank,
// the Dutch word list is loaded into it first (scripts/make-wordlist); an existing table
// is used as it is. Exits with 1 when the finder takes more than 1.5 times the client.
#include "foto.h"
#include "forms.h"
#include "tavlo.h"
#include "tlhoofd.h"
#include "wordserver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string Statement = "select * from tlbank where woord like '__________' order by woord;";
constexpr double AllowedRatio = 1.5;

[[noreturn]] void Fail(MYSQL *conn, const std::string &what)
{
    throw std::runtime_error(what + ": " + mysql_error(conn));
}

void Execute(MYSQL *conn, const std::string &statement)
{
    if (mysql_query(conn, statement.c_str()) != 0)
        Fail(conn, statement);
    StoredResult result(conn);
}

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string name = (std::filesystem::temp_directory_path() / "bench_search.XXXXXX").string();
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path = name;
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// The word table, made and filled from the Dutch word list when the server has none.
void EnsureWordTable(MYSQL *conn)
{
    Execute(conn, "CREATE DATABASE IF NOT EXISTS tl");
    if (mysql_select_db(conn, "tl") != 0)
        Fail(conn, "select tl");
    if (mysql_query(conn, "SHOW TABLES LIKE 'tlbank'") != 0)
        Fail(conn, "SHOW TABLES");
    {
        StoredResult tables(conn);
        if (mysql_num_rows(tables.get()) > 0)
            return;
    }
    std::printf("loading the Dutch word list into tl.tlbank ...\n");
    std::fflush(stdout);
    ScratchDir scratch;
    const std::string command = "'" TAVLO_SOURCE_DIR "/scripts/make-wordlist' '" + scratch.path.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("scripts/make-wordlist failed");
    Execute(conn, CreateWordTableStatement);
    // LOCAL skips the words that differ from a stored one only in case, as the unique key wants.
    const std::string file = (scratch.path / "tlbank.txt").string();
    Execute(conn, "LOAD DATA LOCAL INFILE '" + EscapeString(conn, file)
                      + "' INTO TABLE tlbank CHARACTER SET latin1");
}

double Milliseconds(const std::function<void()> &action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The bare client: send, store, fetch every row and touch its word.
volatile size_t wordBytes = 0;
size_t ClientSearch(MYSQL *conn)
{
    if (mysql_query(conn, Statement.c_str()) != 0)
        Fail(conn, Statement);
    StoredResult result(conn);
    size_t rows = 0, bytes = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        bytes += row[0] ? std::char_traits<char>::length(row[0]) : 0;
        ++rows;
    }
    wordBytes = bytes;
    return rows;
}

// The finder: the click runs the whole search; a round of events publishes the rows to
// the view, and a second one runs the layout and painting that the first scheduled.
void FinderSearch()
{
    HoofdVenster->ZoekKnop->Click();
    QApplication::processEvents();
    QApplication::processEvents();
}

void WriteRootConfiguration(const std::filesystem::path &hive)
{
    std::ofstream(hive) << "REGEDIT4\n\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL]\n"
                           "\"Configuratie\"=\"1\"\n\n"
                           "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL\\1]\n"
                           "\"Host\"=\"\"\n\"User\"=\"root\"\n\"Password\"=\"\"\n";
}

int Run(int repetitions)
{
    MYSQL *client = mysql_init(nullptr);
    const unsigned int localInfile = 1;
    mysql_options(client, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    if (wordserver::Connect(client, "", "root", "", wordserver::ProgramBounds.Connect) != wordserver::Outcome::Answered)
        Fail(client, "connect");
    EnsureWordTable(client);

    ScratchDir registry;
    WriteRootConfiguration(registry.path / "registry.reg");
    setenv("TAVLO_REGISTRY", (registry.path / "registry.reg").c_str(), 1);
    StartUp();
    StartFoto->Hide();
    QApplication::processEvents();
    HoofdVenster->AantalLetters->SetText("10");

    // Once each first: the finder connects, and the server has the rows at hand.
    const size_t rows = ClientSearch(client);
    FinderSearch();
    const int listed = HoofdVenster->Gevonden->View()->model()->rowCount();
    if (!Connected || listed != static_cast<int>(rows)) {
        std::fprintf(stderr, "the finder listed %d words, the client fetched %zu\n", listed, rows);
        return 2;
    }

    std::vector<double> clientTimes, finderTimes;
    for (int i = 0; i < repetitions; ++i) {
        clientTimes.push_back(Milliseconds([&] { ClientSearch(client); }));
        finderTimes.push_back(Milliseconds(FinderSearch));
    }
    mysql_close(client);
    Application->DestroyForms();

    const double clientMs = Median(clientTimes), finderMs = Median(finderTimes);
    const double ratio = finderMs / clientMs;
    std::printf("rows: %zu, repetitions: %d (medians)\n", rows, repetitions);
    std::printf("bare client: %8.1f ms\n", clientMs);
    std::printf("finder:      %8.1f ms\n", finderMs);
    std::printf("ratio:       %8.2f (allowed %.2f)\n", ratio, AllowedRatio);
    return ratio <= AllowedRatio ? 0 : 1;
}

// The offscreen platform says at every window what it cannot do; that is no news.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    const char *socket = std::getenv("MYSQL_UNIX_PORT");
    if (!socket || !*socket) {
        std::fprintf(stderr, "usage: MYSQL_UNIX_PORT=<socket> %s [repetitions]\n", argv[0]);
        return 2;
    }
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(QuietMessages);
    TApplication application(argc, argv);
    try {
        return Run(repetitions);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_search: %s\n", e.what());
        return 2;
    }
}
