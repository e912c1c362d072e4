// Loading the Dutch word list on the server that MYSQL_UNIX_PORT names, three ways side by
// side, each into a fresh word table:
//   (a) a bare loop sending the loader's single-row inserts, built beforehand, over the
//       same kind of connection (the socket, latin1, lenient session);
//   (b) the installer, its "&Volgende" pressed in its window as the user does, on the
//       platform the user has: xcb on the X display of DISPLAY, offscreen only without one;
//   (c) the server's bulk load, LOAD DATA, for reference.
// (a) and (b) take the list turn about, in slices, so that a change in the machine's load
// falls on both alike: the bare loop takes each slice in a pause of the installer's clock,
// right after the installer has read it.
//
//   bench_load [LINES]    load only the first LINES lines of the list
//
// (b) creates the word database tl, so the server must not hold one already.
#include "forms.h"
#include "tlvuller.h"
#include "wordserver.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
        if (wordserver::Connect(conn_, "localhost", "root", "", wordserver::ProgramBounds.Connect) != wordserver::Outcome::Answered)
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

// (b): the installer as the user runs it: its window shown and drawn, user root typed in,
// then "&Volgende" pressed once for the whole list, which it reads from tlbank.txt in the
// current folder. Its clock runs from the press to the closing message, the real path of
// Button1Click with the progress page shown and its counters drawn; it stops while the
// bare loop takes its turn, after every slice the installer has read.
class InstallerLoad : public QObject {
public:
    InstallerLoad()
    {
        qApp->installEventFilter(this);
        Application->Initialize();
        Application->CreateForm(Form1);
        Form1->Show();
        // Drawn, as the user sees it before pressing the button.
        QWindow *window = Form1->Widget()->windowHandle();
        for (const auto shown = Clock::now(); !window->isExposed() && SecondsSince(shown) < 10;)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const auto shown = Clock::now(); SecondsSince(shown) < 0.2;)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        Form1->userET->SetText("root");
    }
    ~InstallerLoad() override { Execute(Conn, "DROP DATABASE tl"); }
    // Loads the list; turn(first, count) runs after the installer has read lines first to
    // first + count - 1, and returns the time it took, which the installer's clock leaves out.
    double Load(size_t lineCount, const std::function<double(size_t, size_t)> &turn)
    {
        size_t linesRead = 0;
        double turnSeconds = 0;
        // Raised once for every line read, so nothing of the installer reads it.
        Form1->gelezenET->OnChange = [&](TObject *) {
            if (++linesRead % kSliceLines == 0)
                turnSeconds += turn(linesRead - kSliceLines, kSliceLines);
        };
        const auto start = Clock::now();
        DispatchEvent([] { Form1->Button1->Click(); });
        if (closingMessage_ != "Aanmaken database voltooid." || linesRead != lineCount)
            Fail("the installer did not load the whole list");
        const double seconds = std::chrono::duration<double>(messageShown_ - start).count() - turnSeconds;
        if (linesRead % kSliceLines != 0)
            turn(linesRead - linesRead % kSliceLines, linesRead % kSliceLines);
        return seconds;
    }
    long long Rows() { return CountRows(Conn, "tlbank"); }

protected:
    // The clock stops when the message box appears; the box is answered at once.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(object);
        if (box && event->type() == QEvent::Show && closingMessage_.empty()) {
            messageShown_ = Clock::now();
            closingMessage_ = box->text().toStdString();
            if (closingMessage_ != "Aanmaken database voltooid.")
                fprintf(stderr, "bench_load: the installer says: %s\n", closingMessage_.c_str());
            QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
        }
        return false;
    }

private:
    std::string closingMessage_;
    Clock::time_point messageShown_;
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
    const char *display = getenv("DISPLAY");
    const bool onDisplay = display && *display;
    setenv("QT_QPA_PLATFORM", onDisplay ? "xcb" : "offscreen", 1);
    qInstallMessageHandler(QuietMessages);
    // The installer takes its first argument as the word list's folder: it gets none.
    int programOnly = 1;
    TApplication application(programOnly, argv);

    MYSQL *root = mysql_init(nullptr);
    if (wordserver::Connect(root, "localhost", "root", "", wordserver::ProgramBounds.Connect) != wordserver::Outcome::Answered)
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
    if (chdir(folder) != 0)
        Fail("cannot enter the temporary folder");

    printf("Dutch word list: %zu lines, in slices of %zu\n", lines.size(), kSliceLines);
    printf("Platform: %s%s%s\n", qPrintable(QGuiApplication::platformName()), onDisplay ? " on display " : "",
           onDisplay ? display : "");
    double bareSeconds = 0;
    double loaderSeconds = 0;
    long long bareRows = 0;
    long long loaderRows = 0;
    {
        BareLoop bare;
        InstallerLoad loader;
        loaderSeconds = loader.Load(lines.size(), [&](size_t first, size_t count) {
            const std::vector<std::string> slice(lines.begin() + static_cast<long>(first),
                                                 lines.begin() + static_cast<long>(first + count));
            const auto start = Clock::now();
            bareSeconds += bare.Load(slice);
            return SecondsSince(start);
        });
        bareRows = bare.Rows();
        loaderRows = loader.Rows();
    }
    Report("(a) bare loop of single-row inserts", lines, {bareSeconds, bareRows});
    Report("(b) the installer, Volgende to message", lines, {loaderSeconds, loaderRows});
    const Result bulk = BulkLoad(file);
    Report("(c) LOAD DATA", lines, bulk);

    const double ratio = bareSeconds / loaderSeconds;
    printf("(b) / (a): %.1f %%  (required: at least 90 %%)\n", 100 * ratio);
    printf("(c) / (a): %.1f times as fast\n", bareSeconds / bulk.seconds);
    return ratio >= 0.9 ? 0 : 1;
}
