// The real tavlo in a real X window: it starts with its picture in front, the picture
// goes after three seconds, and "&Afsluiten" ends it with exit status 0, after a search
// without leaving an aborted connection on the server; under a window manager the
// options window stays in front of the main window that it disabled, and a minimise of the
// main window under its error box is refused.
#include "desktop.h"
#include "hive.h"
#include "tempdir.h"
#include "testdb.h"
#include "wordsearch.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::string FinderBinary()
{
    return desktop::BuiltProgram("finder/tavlo");
}

// "&Afsluiten" from the menu "&Bestand" of the main window; the finder's exit status.
int EndFromTheMenu(desktop::Program &tavlo, const std::string &main)
{
    desktop::Xdotool("windowfocus --sync " + main);
    desktop::Xdotool("key --clearmodifiers alt+b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop::Xdotool("key a");
    return tavlo.WaitForExit(5000);
}

TEST(FinderOnTheDesktop, StartsShowsThePictureAndEndsFromTheMenu)
{
    if (!desktop::Available())
        GTEST_SKIP() << "no X display or xdotool";
    TempDir home;
    desktop::Program tavlo(FinderBinary(), {}, home.Path().string(),
                           {"QT_QPA_PLATFORM=xcb", "TAVLO_REGISTRY=" + (home.Path() / "registry.reg").string()});

    const auto main = desktop::WaitForWindows("Tavlo", 10000);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(desktop::WaitForWindows("StartFoto", 2000).size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_TRUE(desktop::ShownWindows("StartFoto").empty());
    EXPECT_EQ(desktop::ShownWindows("Tavlo"), main);
    EXPECT_EQ(EndFromTheMenu(tavlo, main[0]), 0);
}

TEST(FinderOnTheDesktop, EndsItsConnectionSoTheServerCountsNoAbortedClient)
{
    SKIP_WITHOUT_TEST_SERVER();
    if (!desktop::Available())
        GTEST_SKIP() << "no X display or xdotool";
    testdb::Connection db;
    wordsearch::MakeWordDatabase(db, {"pa", "po"});
    TestHive registry; // named in this process's environment, which the finder inherits
    registry.Write(RootConfigurationHive);
    // Connections that earlier test programs left are counted before the run, not in it.
    const int abortedBefore = db.AbortedClients();

    desktop::Program tavlo(FinderBinary(), {}, registry.Folder().string(), {"QT_QPA_PLATFORM=xcb"});
    const auto main = desktop::WaitForWindows("Tavlo", 10000);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_TRUE(desktop::StartUpPictureGone());
    desktop::Xdotool("windowfocus --sync " + main[0]);
    desktop::Xdotool("key --clearmodifiers alt+z");
    ASSERT_TRUE(QTest::qWaitFor([&] { return db.OtherSessions() == 1; }, 10000)) << "the search did not connect";
    EXPECT_EQ(EndFromTheMenu(tavlo, main[0]), 0);

    EXPECT_EQ(db.AbortedClients(), abortedBefore);
}

TEST(FinderOnTheDesktop, AMinimiseOfTheMainWindowUnderItsErrorBoxIsRefused)
{
    if (!desktop::Available() || !desktop::WindowManagerRunning())
        GTEST_SKIP() << "no X display, xdotool or window manager";
    TempDir home;
    desktop::Program tavlo(FinderBinary(), {}, home.Path().string(),
                           {"QT_QPA_PLATFORM=xcb", "TAVLO_REGISTRY=" + (home.Path() / "registry.reg").string()});
    const auto main = desktop::WaitForWindows("Tavlo", 10000);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_TRUE(desktop::StartUpPictureGone());
    desktop::Xdotool("windowfocus --sync " + main[0]);
    desktop::Xdotool("key --clearmodifiers alt+a");
    desktop::Xdotool("type --delay 30 5x");
    desktop::Xdotool("key --clearmodifiers alt+z");
    // The box carries the title too.
    ASSERT_TRUE(QTest::qWaitFor([] { return desktop::ShownWindows("Tavlo").size() == 2; }, 5000)) << "no box";
    auto shown = desktop::ShownWindows("Tavlo");
    const std::string box = shown[0] == main[0] ? shown[1] : shown[0];

    // As the title bar's minimise button asks it; the window manager takes the box with it.
    desktop::Xdotool("windowminimize " + main[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = desktop::ShownWindows("Tavlo");
            return !desktop::Minimised(main[0]) && std::find(shown.begin(), shown.end(), box) != shown.end()
                   && desktop::Xdotool("getactivewindow") == box;
        },
        3000))
        << "the main window or its box stayed minimised";
    desktop::Xdotool("key Return");
    EXPECT_TRUE(QTest::qWaitFor([] { return desktop::ShownWindows("Tavlo").size() == 1; }, 3000))
        << "Enter did not close the box";
    EXPECT_EQ(EndFromTheMenu(tavlo, main[0]), 0);
}

// Starts tavlo with one configuration, opens "Opties" and clicks the main window's title
// bar in its middle, above the options window; gives the two windows' ids.
std::pair<std::string, std::string> OpenOptionsAndClickTheMainWindow(desktop::Program &tavlo)
{
    const auto main = desktop::WaitForWindows("Tavlo", 10000);
    if (main.size() != 1 || !desktop::StartUpPictureGone() || !tavlo.Running())
        return {};
    desktop::Xdotool("windowfocus --sync " + main[0]);
    desktop::Xdotool("key --clearmodifiers alt+e");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop::Xdotool("key o");
    const auto options = desktop::WaitForWindows("Opties", 5000);
    if (options.size() != 1)
        return {};
    desktop::Xdotool("mousemove " + desktop::TitleBarMiddle(main[0]) + " click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return {main[0], options[0]};
}

class OptionsOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop::Available() || !desktop::WindowManagerRunning())
            GTEST_SKIP() << "no X display, xdotool or window manager";
        const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\Vandrel\\Tavlo\\Parameters\\mySQL";
        WriteFileBytes(registry, "REGEDIT4\n\n" + key + "]\n\"Configuratie\"=\"1\"\n\"Naam1\"=\"Lokaal\"\n\n" + key
                                     + "\\1]\n\"Host\"=\"oud\"\n\"User\"=\"\"\n\"Password\"=\"\"\n");
        tavlo = std::make_unique<desktop::Program>(FinderBinary(), std::vector<std::string>{}, home.Path().string(),
                                                   std::vector<std::string>{"QT_QPA_PLATFORM=xcb",
                                                                            "TAVLO_REGISTRY=" + registry.string()});
    }
    TempDir home;
    std::filesystem::path registry = home.Path() / "registry.reg";
    std::unique_ptr<desktop::Program> tavlo;
};

TEST_F(OptionsOnTheDesktop, StaysInFrontOfTheDisabledMainWindowWhenThatIsClicked)
{
    const auto [main, options] = OpenOptionsAndClickTheMainWindow(*tavlo);
    ASSERT_FALSE(options.empty());
    const auto stacking = desktop::StackingOrder();
    const auto place = [&](const std::string &id) { return std::find(stacking.begin(), stacking.end(), id) - stacking.begin(); };
    ASSERT_LT(place(main), static_cast<long>(stacking.size()));
    EXPECT_GT(place(options), place(main)) << "the options window went behind the main window";
}

TEST_F(OptionsOnTheDesktop, TakesTheKeysAfterTheMainWindowWasClicked)
{
    const auto [main, options] = OpenOptionsAndClickTheMainWindow(*tavlo);
    ASSERT_FALSE(options.empty());
    // A new host, then on to "&OK" and pressed.
    desktop::Xdotool("key --clearmodifiers alt+o");
    desktop::Xdotool("type --delay 30 nieuw");
    desktop::Xdotool("key --delay 30 Tab Tab Tab Tab space");
    for (int waited = 0; !desktop::ShownWindows("Opties").empty() && waited < 3000; waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(desktop::ShownWindows("Opties").empty());
    const std::string saved = ReadFileBytes(registry);
    EXPECT_NE(saved.find("\"Host\"=\"nieuw\""), std::string::npos) << saved;
}

} // namespace
