// The real tavlo in a real X window: it starts with its picture in front, the picture
// goes after three seconds, and "&Afsluiten" ends it with exit status 0.
#include "desktop.h"
#include "tempdir.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(FinderOnTheDesktop, StartsShowsThePictureAndEndsFromTheMenu)
{
    if (!desktop::Available())
        GTEST_SKIP() << "no X display or xdotool";
    TempDir home;
    const std::string binary = std::string(getenv("TAVLO_BINARY_DIR")) + "/finder/tavlo";
    desktop::Program tavlo(binary, {}, home.Path().string(),
                           {"QT_QPA_PLATFORM=xcb", "TAVLO_REGISTRY=" + (home.Path() / "registry.reg").string()});

    const auto main = desktop::WaitForWindows("Tavlo", 10000);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(desktop::WaitForWindows("StartFoto", 2000).size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_TRUE(desktop::ShownWindows("StartFoto").empty());
    EXPECT_EQ(desktop::ShownWindows("Tavlo"), main);

    desktop::Xdotool("windowfocus --sync " + main[0]);
    desktop::Xdotool("key --clearmodifiers alt+b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    desktop::Xdotool("key a");
    EXPECT_EQ(tavlo.WaitForExit(5000), 0);
}

} // namespace
