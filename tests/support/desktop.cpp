/*
 * Starts built programs as child processes and reads the X desktop by running xdotool, xprop and
 * xwininfo through a shell, then trimming their output. Program forks and execs a child. The first
 * time Running reaps the child, it caches the exit status, and WaitForExit, Signal and the
 * destructor all go through Running, so an ended child is never waited on or signalled again. The
 * window queries find fixed labels in the tools' text output. The waiting helpers call
 * ShownWindows at a fixed interval until a window appears or goes, or the time runs out.
 */
#include "desktop.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace desktop {

bool Available()
{
    const char *display = getenv("DISPLAY");
    // An X display must be named and non-empty, and the shell must find xdotool; system gives 0
    // only when command -v succeeds.
    return display && *display && system("command -v xdotool >/dev/null 2>&1") == 0;
}

std::string BuiltProgram(const std::string &relativePath)
{
    // Joins the build root from TAVLO_BINARY_DIR and the relative path, so "finder/tavlo" becomes
    // that root followed by "/finder/tavlo".
    return std::string(getenv("TAVLO_BINARY_DIR")) + "/" + relativePath;
}

Program::Program(const std::string &path, const std::vector<std::string> &args, const std::string &workDir,
                 const std::vector<std::string> &environment)
{
    // fork gives 0 in the child. The parent keeps the child's pid in pid_ for every later waitpid
    // and kill.
    pid_ = fork();
    if (pid_ == 0) {
        // Exit code 127 marks a child that could not change directory or start the program, so
        // WaitForExit reports 127 instead of a status from the program.
        if (chdir(workDir.c_str()) != 0)
            _exit(127);
        for (const auto &setting : environment)
            putenv(strdup(setting.c_str()));
        // argv[0] is the path itself, then the args, then the null entry that execv needs as the
        // end.
        std::vector<char *> argv{const_cast<char *>(path.c_str())};
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
}

Program::~Program()
{
    // Running reaps a child that has ended, so kill and the blocking waitpid run only on a live
    // child. SIGKILL cannot be caught, so the wait returns.
    if (Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Program::Running()
{
    // status_ stays -1 until the child is reaped. After that the pid is not waited on again, and
    // the cached value answers.
    if (status_ != -1)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns at once, and it returns the pid only when the child has ended.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A normal exit keeps its code. A death by signal is stored as 128 plus the signal number,
        // as shells do, so SIGKILL (9) gives 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

void Program::Signal(int signal)
{
    if (Running())
        kill(pid_, signal);
}

int Program::WaitForExit(int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Checks every 20 ms, so a 1000 ms limit checks about 50 times.
    while (Running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Running is asked once more after the loop, so an exit right at the deadline still counts; -1
    // means the child was still running when the time was up.
    return Running() ? -1 : status_;
}

namespace {

std::string Output(const std::string &command)
{
    std::string output;
    // stderr is dropped so that only the tool's normal output is read. A failed popen gives an
    // empty string.
    if (FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        // fgets takes up to 255 bytes at a time, so a longer line arrives in pieces that are
        // appended in turn.
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    // Trailing newlines and spaces are removed, so single-value output can be compared or parsed
    // directly.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

} // namespace

std::string Xdotool(const std::string &arguments)
{
    return Output("xdotool " + arguments);
}

std::string Xprop(const std::string &arguments)
{
    return Output("xprop " + arguments);
}

bool WindowManagerRunning()
{
    // A running window manager sets this root property to a window id. Without one, the output
    // holds no "window id".
    return Xprop("-root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
}

std::string TitleBarMiddle(const std::string &window)
{
    // xwininfo gives the inside of the window on the screen; _NET_FRAME_EXTENTS the frame
    // round it: left, right, top, bottom. xdotool's own geometry counts the frame twice.
    const std::string info = Output("xwininfo -id " + window);
    // Reads the integer that follows a label in xwininfo's output, or 0 when the label is absent.
    const auto field = [&](const std::string &name) {
        const size_t at = info.find(name);
        return at == std::string::npos ? 0 : std::stoi(info.substr(at + name.size()));
    };
    const std::string extents = Xprop("-id " + window + " _NET_FRAME_EXTENTS");
    // Takes the text after '='. Without an '=', the min clamps to the last character, so nothing
    // is left to parse and the extents stay 0.
    std::istringstream numbers(extents.substr(std::min(extents.find('='), extents.size() - 1) + 1));
    int left = 0, right = 0, top = 0;
    char comma;
    // Reads left, right and top with a comma between each; bottom is not needed.
    numbers >> left >> comma >> right >> comma >> top;
    // The middle of the inside of the window: X 100 and Width 400 give 300.
    const int x = field("Absolute upper-left X:") + field("Width:") / 2;
    // Half the top frame above the inside: Y 50 and a 24-pixel top frame give 38.
    const int y = field("Absolute upper-left Y:") - top / 2;
    return std::to_string(x) + " " + std::to_string(y);
}

bool Minimised(const std::string &window)
{
    const std::string state = Xprop("-id " + window + " WM_STATE _NET_WM_STATE");
    // Either the Iconic state or the _NET_WM_STATE_HIDDEN flag counts as minimised.
    return state.find("Iconic") != std::string::npos || state.find("_NET_WM_STATE_HIDDEN") != std::string::npos;
}

std::vector<std::string> StackingOrder()
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400006, 0x40001a"
    const std::string list = Xprop("-root _NET_CLIENT_LIST_STACKING");
    std::vector<std::string> ids;
    // Each 0x id is read as hex and written in decimal, the form xdotool uses: 0x400006 becomes
    // 4194310.
    for (size_t at = list.find("0x"); at != std::string::npos; at = list.find("0x", at + 2))
        ids.push_back(std::to_string(std::stoul(list.substr(at), nullptr, 16)));
    return ids;
}

std::vector<std::string> ShownWindows(const std::string &name)
{
    std::vector<std::string> ids;
    // The ^ and $ anchor xdotool's regex, so only exact titles match; each output line is one
    // window id.
    std::istringstream lines(Xdotool("search --onlyvisible --name '^" + name + "$'"));
    for (std::string id; std::getline(lines, id);)
        ids.push_back(id);
    return ids;
}

std::vector<std::string> WaitForWindows(const std::string &name, int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto ids = ShownWindows(name);
    // Checks every 50 ms until at least one window shows or the time runs out. An empty result
    // means that none appeared.
    while (ids.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ids = ShownWindows(name);
    }
    return ids;
}

bool StartUpPictureGone()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // StartFoto is the title searched for. The loop returns true once no visible window has that
    // title, and false after ten seconds.
    while (!ShownWindows("StartFoto").empty()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace desktop
