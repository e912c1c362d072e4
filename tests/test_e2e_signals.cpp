// The real programs ended by SIGTERM or SIGHUP, as kill and the end of a desktop session end
// them: each ends as its window's close ends it, with exit status 0 and its connection
// closed, so the server counts no aborted client. The finder has searched; the installer
// holds its connection under the error box of a missing word list.
#include "desktop.h"
#include "hive.h"
#include "tempdir.h"
#include "testdb.h"
#include "wordsearch.h"

#include <QTest>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Ending {
    const char *name;
    bool finder; // else the installer
    int signal;
};

void PrintTo(const Ending &ending, std::ostream *out)
{
    *out << ending.name;
}

class EndedBySignal : public ::testing::TestWithParam<Ending> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_TEST_SERVER();
        if (!desktop::Available())
            GTEST_SKIP() << "no X display or xdotool";
        db = std::make_unique<testdb::Connection>();
    }
    void TearDown() override
    {
        if (db)
            db->Execute("DROP DATABASE IF EXISTS tl");
    }

    // Connected by a search for the two-letter words.
    void StartFinder()
    {
        wordsearch::MakeWordDatabase(*db, {"pa", "po"});
        registry.Write(RootConfigurationHive);
        program = std::make_unique<desktop::Program>(desktop::BuiltProgram("finder/tavlo"), std::vector<std::string>{},
                                                     registry.Folder().string(),
                                                     std::vector<std::string>{"QT_QPA_PLATFORM=xcb"});
        const auto main = desktop::WaitForWindows("Tavlo", 10000);
        ASSERT_EQ(main.size(), 1u);
        ASSERT_TRUE(desktop::StartUpPictureGone());
        desktop::Xdotool("windowfocus --sync " + main[0]);
        desktop::Xdotool("key --clearmodifiers alt+z");
    }

    // Connected as root, stopped by the error box of the missing word list.
    void StartInstaller()
    {
        db->Execute("DROP DATABASE IF EXISTS tl");
        program = std::make_unique<desktop::Program>(desktop::BuiltProgram("installer/tlvuller"),
                                                     std::vector<std::string>{words.Path().string()},
                                                     words.Path().string(),
                                                     std::vector<std::string>{"QT_QPA_PLATFORM=xcb"});
        const auto window = desktop::WaitForWindows("Tavlo database installer", 10000);
        ASSERT_EQ(window.size(), 1u);
        desktop::Xdotool("windowfocus --sync " + window[0]);
        desktop::Xdotool("key --delay 50 Tab Tab");
        desktop::Xdotool("type --delay 50 root");
        desktop::Xdotool("key alt+v");
        ASSERT_EQ(desktop::WaitForWindows("tlvuller", 10000).size(), 1u) << "no error box";
    }

    std::unique_ptr<testdb::Connection> db;
    TestHive registry; // named in this process's environment, which the finder inherits
    TempDir words;     // no word list in it
    std::unique_ptr<desktop::Program> program;
};

TEST_P(EndedBySignal, EndsAsItsWindowsCloseWithItsConnectionClosed)
{
    // Connections that earlier test programs left are counted before the run, not in it.
    const int abortedBefore = db->AbortedClients();
    if (GetParam().finder)
        ASSERT_NO_FATAL_FAILURE(StartFinder());
    else
        ASSERT_NO_FATAL_FAILURE(StartInstaller());
    ASSERT_TRUE(QTest::qWaitFor([&] { return db->OtherSessions() == 1; }, 10000)) << "not connected";

    program->Signal(GetParam().signal);
    EXPECT_EQ(program->WaitForExit(5000), 0);
    EXPECT_EQ(db->AbortedClients(), abortedBefore);
}

INSTANTIATE_TEST_SUITE_P(Programs, EndedBySignal,
                         ::testing::Values(Ending{"FinderBySIGTERM", true, SIGTERM},
                                           Ending{"FinderBySIGHUP", true, SIGHUP},
                                           Ending{"InstallerBySIGTERM", false, SIGTERM},
                                           Ending{"InstallerBySIGHUP", false, SIGHUP}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
