// Running the real programs in a real X window (the Xvfb and window manager that
// scripts/test starts), driven with xdotool and read with xprop.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// Whether a display and xdotool are there; tests skip without them.
bool Available();

// A program of the build, by its path in the build tree, such as "finder/tavlo".
std::string BuiltProgram(const std::string &relativePath);

// A started program; the destructor kills it if it is still running.
class Program {
public:
    Program(const std::string &path, const std::vector<std::string> &args, const std::string &workDir,
            const std::vector<std::string> &environment);
    ~Program();
    // The exit status once it has ended within the time, or -1.
    int WaitForExit(int milliseconds);
    bool Running();
    // Sends it the signal, as kill does.
    void Signal(int signal);

private:
    int pid_;
    int status_ = -1;
};

// The output of an xdotool or xprop command line, trimmed.
std::string Xdotool(const std::string &arguments);
std::string Xprop(const std::string &arguments);
// Whether a window manager has taken the screen.
bool WindowManagerRunning();
// The screen point in the middle of the window's title bar, as "X Y" for xdotool.
std::string TitleBarMiddle(const std::string &window);
// Whether the window manager holds the window minimised (iconic or hidden).
bool Minimised(const std::string &window);
// The managed windows from bottom to top as the window manager stacks them, as xdotool's ids.
std::vector<std::string> StackingOrder();
// The ids of the shown windows whose name matches the pattern exactly, waiting up to the time.
std::vector<std::string> WaitForWindows(const std::string &name, int milliseconds);
std::vector<std::string> ShownWindows(const std::string &name);
// Waits, ten seconds at the most, until the finder's start-up picture is gone, so that keys
// go to its main window.
bool StartUpPictureGone();

} // namespace desktop
