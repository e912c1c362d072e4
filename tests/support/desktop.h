// Running the real programs in a real X window (the Xvfb that scripts/test starts),
// driven with xdotool.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// Whether a display and xdotool are there; tests skip without them.
bool Available();

// A started program; the destructor kills it if it is still running.
class Program {
public:
    Program(const std::string &path, const std::vector<std::string> &args, const std::string &workDir,
            const std::vector<std::string> &environment);
    ~Program();
    // The exit status once it has ended within the time, or -1.
    int WaitForExit(int milliseconds);
    bool Running();

private:
    int pid_;
    int status_ = -1;
};

// The output of an xdotool command line, trimmed.
std::string Xdotool(const std::string &arguments);
// The ids of the shown windows whose name matches the pattern exactly, waiting up to the time.
std::vector<std::string> WaitForWindows(const std::string &name, int milliseconds);
std::vector<std::string> ShownWindows(const std::string &name);

} // namespace desktop
