#include "support/XDisplay.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace vqtest {

namespace {

constexpr const char* kServer = "/usr/bin/Xvfb";
constexpr const char* kWindowManager = "/usr/bin/jwm";
// ImageMagick's own: an import elsewhere on PATH may be another program of that name.
constexpr const char* kImport = "/usr/bin/import";

// The tray holds a dock, the system tray that tray icons join; Alt+F4 closes a window through
// WM_DELETE_WINDOW as a caption's close button does.
// Its height is kTrayHeight.
constexpr const char* kWindowManagerConfig = R"(<?xml version="1.0"?>
<JWM>
    <Tray x="0" y="-1" height="28" autohide="off">
        <TaskList maxwidth="240"/>
        <Dock/>
    </Tray>
    <FocusModel>click</FocusModel>
    <Key mask="A" key="F4">close</Key>
</JWM>
)";

bool Wait(const std::function<bool()>& done, double seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Starts a program with the given environment, its output appended to outputFile. It is killed
// when the test's process dies, so that not even a crashed or killed test leaves a server behind.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& outputFile, int passFd = -1) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Only calls that are safe after fork from here on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    const int input = open("/dev/null", O_RDONLY);
    const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (input < 0 || output < 0)
        _exit(127);
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    // The program keeps this one descriptor, as 3 (dup2 clears close-on-exec, but does nothing
    // when it is 3 already).
    if (passFd == 3)
        fcntl(3, F_SETFD, 0);
    else if (passFd >= 0)
        dup2(passFd, 3);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// The test's environment with DISPLAY set and without QT_QPA_PLATFORM.
std::vector<std::string> DisplayEnvironment(const std::string& display) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("DISPLAY=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0)
            environment.push_back(text);
    }
    if (!display.empty())
        environment.push_back("DISPLAY=" + display);
    return environment;
}

bool DisplayInUse(int number) {
    const std::string n = std::to_string(number);
    return fs::exists("/tmp/.X" + n + "-lock") || fs::exists("/tmp/.X11-unix/X" + n);
}

} // namespace

bool XDisplay::Available() {
    for (const char* tool : {kServer, kWindowManager, "/usr/bin/xdotool", "/usr/bin/xprop",
                             "/usr/bin/xwininfo", kImport, "/usr/bin/timeout"})
        if (!fs::exists(tool))
            return false;
    return true;
}

XDisplay::XDisplay(const std::string& folder) {
    fs::create_directories(folder);
    if (StartServer(folder))
        StartWindowManager(folder);
}

XDisplay::~XDisplay() {
    for (pid_t& program : m_programs)
        Stop(program);
    Stop(m_windowManager);
    Stop(m_server);
}

bool XDisplay::StartServer(const std::string& folder) {
    // Another test may take the same free number at the same moment: its server then fails, and
    // the next free number is tried.
    int number = 40 + static_cast<int>(getpid() % 50);
    for (int tries = 0; tries < 20; ++tries, ++number) {
        while (DisplayInUse(number))
            ++number;
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            m_error = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        const std::string name = ":" + std::to_string(number);
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        m_server = Spawn({kServer, name, "-screen", "0", size, "-nolisten", "tcp", "-displayfd", "3"},
                         DisplayEnvironment(""), folder + "/xvfb.log", ready[1]);
        close(ready[1]);
        // The server writes its number when it accepts connections, or closes the pipe by ending.
        std::string written;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (m_server > 0 && written.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < limit) {
            pollfd wait{ready[0], POLLIN, 0};
            if (poll(&wait, 1, 200) <= 0)
                continue;
            char block[32];
            const ssize_t count = read(ready[0], block, sizeof(block));
            if (count <= 0)
                break;
            written.append(block, static_cast<size_t>(count));
        }
        close(ready[0]);
        if (written.find('\n') != std::string::npos) {
            m_name = name;
            return true;
        }
        Stop(m_server);
    }
    m_error = "Xvfb did not start; see " + folder + "/xvfb.log";
    return false;
}

bool XDisplay::StartWindowManager(const std::string& folder) {
    const std::string config = folder + "/jwmrc";
    std::ofstream(config) << kWindowManagerConfig;
    // jwm names itself on the root window once it manages windows. On a loaded machine that takes
    // as long as it takes: a jwm still running is waited for, and only one that ended is started
    // again (seen now and then on a machine running many display tests at once).
    constexpr int kStarts = 3;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool up = false;
    std::string logs;
    for (int attempt = 1; attempt <= kStarts && !up && std::chrono::steady_clock::now() < limit; ++attempt) {
        const std::string log = folder + "/jwm" + std::to_string(attempt) + ".log";
        logs += (logs.empty() ? "" : ", ") + log;
        m_windowManager =
            Spawn({kWindowManager, "-display", m_name, "-f", config}, DisplayEnvironment(m_name), log);
        bool ended = m_windowManager <= 0;
        // Up once it named itself; a jwm that ended is started again.
        auto upOrEnded = [&] {
            int status = 0;
            if (waitpid(m_windowManager, &status, WNOHANG) == m_windowManager) {
                m_windowManager = -1;
                ended = true;
                return true;
            }
            return Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") !=
                   std::string::npos;
        };
        const double left = std::chrono::duration<double>(limit - std::chrono::steady_clock::now()).count();
        up = !ended && Wait(upOrEnded, left) && !ended;
    }
    if (!up) {
        Stop(m_windowManager);
        m_error = "jwm did not start; see " + logs;
    }
    return up;
}

void XDisplay::Stop(pid_t& pid) {
    if (pid <= 0)
        return;
    // A polite end first: Xvfb then removes its lock file and socket.
    kill(pid, SIGTERM);
    int status = 0;
    if (!Wait([&] { return waitpid(pid, &status, WNOHANG) != 0; }, 5)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

ProgramResult XDisplay::Run(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"timeout", "10", "env", "DISPLAY=" + m_name};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(all);
}

pid_t XDisplay::StartProgram(const std::vector<std::string>& args, const std::string& outputFile) {
    const pid_t pid = Spawn(args, DisplayEnvironment(m_name), outputFile);
    if (pid > 0)
        m_programs.push_back(pid);
    return pid;
}

bool XDisplay::IsRunning(pid_t program) {
    auto known = std::find(m_programs.begin(), m_programs.end(), program);
    if (known == m_programs.end())
        return false;
    // Looked at without collecting it: WaitExit still reads its status.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

int XDisplay::WaitExit(pid_t program, double seconds) {
    auto known = std::find(m_programs.begin(), m_programs.end(), program);
    if (known == m_programs.end())
        return -1;
    int status = 0;
    const bool ended = Wait([&] { return waitpid(program, &status, WNOHANG) == program; }, seconds);
    if (!ended) {
        kill(program, SIGKILL);
        waitpid(program, &status, 0);
    }
    m_programs.erase(known);
    if (!ended)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> XDisplay::VisibleWindows(const std::string& title) const {
    std::vector<std::string> windows;
    std::istringstream found(Run({"xdotool", "search", "--onlyvisible", "--name", title}).output);
    for (std::string line; std::getline(found, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            windows.push_back(line);
    return windows;
}

std::string XDisplay::WaitForWindow(const std::string& title, double seconds,
                                    const std::function<bool(const std::string&)>& accept) const {
    return WaitForListed([&] { return VisibleWindows(title); }, seconds, accept);
}

bool XDisplay::WaitUntilGone(const std::string& window, double seconds) const {
    return Wait([&] { return !IsViewable(window); }, seconds);
}

std::optional<WindowGeometry> XDisplay::Geometry(const std::string& window) const {
    const ProgramResult shell = Run({"xdotool", "getwindowgeometry", "--shell", window});
    if (shell.exitCode != 0)
        return std::nullopt;
    WindowGeometry geometry;
    int seen = 0;
    std::istringstream lines(shell.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        int* field = key == "X"        ? &geometry.x
                     : key == "Y"      ? &geometry.y
                     : key == "WIDTH"  ? &geometry.width
                     : key == "HEIGHT" ? &geometry.height
                                       : nullptr;
        if (field) {
            *field = value;
            ++seen;
        }
    }
    return seen == 4 ? std::optional<WindowGeometry>(geometry) : std::nullopt;
}

std::vector<std::string> XDisplay::AllWindows(const std::string& title) const {
    // 0x400006 "<name>": ("<class>" "<name>")  26x26+0+0  +1253+873
    const std::regex line(R"re(^\s*(0x[0-9a-f]+) "([^"]*)".*)re");
    std::vector<std::string> windows;
    std::istringstream tree(Run({"xwininfo", "-root", "-tree"}).output);
    for (std::string text; std::getline(tree, text);) {
        std::smatch found;
        if (!std::regex_match(text, found, line) || found[2].str().find(title) == std::string::npos)
            continue;
        const std::string window = std::to_string(std::stoul(found[1], nullptr, 16));
        if (IsViewable(window))
            windows.push_back(window);
    }
    return windows;
}

std::vector<std::string> XDisplay::ProgramWindowTitles(const std::string& className) const {
    // 0x600116 "<title>": ("<class name>" "<class>")  385x104+447+398  +447+398
    const std::regex line(R"re(^\s*(0x[0-9a-f]+) "([^"]*)": \("([^"]*)".*)re");
    std::vector<std::string> titles;
    std::istringstream tree(Run({"xwininfo", "-root", "-tree"}).output);
    for (std::string text; std::getline(tree, text);) {
        std::smatch found;
        if (!std::regex_match(text, found, line) || found[3].str() != className)
            continue;
        const std::string info = Run({"xwininfo", "-id", found[1].str()}).output;
        if (info.find("Override Redirect State: no") != std::string::npos)
            titles.push_back(found[2].str());
    }
    std::sort(titles.begin(), titles.end());
    return titles;
}

std::string XDisplay::WaitForAnyWindow(const std::string& title, double seconds,
                                       const std::function<bool(const std::string&)>& accept) const {
    return WaitForListed([&] { return AllWindows(title); }, seconds, accept);
}

std::string XDisplay::WaitForListed(const std::function<std::vector<std::string>()>& list, double seconds,
                                    const std::function<bool(const std::string&)>& accept) const {
    std::string window;
    Wait(
        [&] {
            for (const std::string& candidate : list())
                if (!accept || accept(candidate)) {
                    window = candidate;
                    return true;
                }
            return false;
        },
        seconds);
    return window;
}

std::string XDisplay::WaitForDockedIcon(const std::string& title, double seconds) const {
    return WaitForAnyWindow(title, seconds, [this](const std::string& window) {
        const auto where = Geometry(window);
        return where && where->width > 0 && where->width <= kTrayHeight &&
               where->y >= kHeight - kTrayHeight && where->y + where->height <= kHeight;
    });
}

bool XDisplay::ClickMiddle(const std::string& window, int button) const {
    const auto where = Geometry(window);
    if (!where)
        return false;
    return Run({"xdotool", "mousemove", std::to_string(where->x + where->width / 2),
                std::to_string(where->y + where->height / 2), "click", std::to_string(button)})
               .exitCode == 0;
}

std::function<bool(const std::string&)> XDisplay::AtLeastWide(int width) const {
    return [this, width](const std::string& window) {
        const auto where = Geometry(window);
        return where && where->width >= width;
    };
}

std::string XDisplay::TransientFor(const std::string& window) const {
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x1a00007", or "not found."
    const std::string output = Run({"xprop", "-id", window, "WM_TRANSIENT_FOR"}).output;
    const size_t hex = output.find("# 0x");
    if (hex == std::string::npos)
        return std::string();
    const std::string owner = std::to_string(std::strtoul(output.c_str() + hex + 2, nullptr, 16));
    // Qt makes its main windows dialogs of a hidden window of its own.
    return IsViewable(owner) ? owner : std::string();
}

bool XDisplay::IsViewable(const std::string& window) const {
    return Run({"xwininfo", "-id", window}).output.find("IsViewable") != std::string::npos;
}

bool XDisplay::TypeKeys(const std::string& window, const std::string& keys) const {
    if (Run({"xdotool", "windowactivate", "--sync", window}).exitCode != 0)
        return false;
    return Run({"xdotool", "key", "--clearmodifiers", keys}).exitCode == 0;
}

bool XDisplay::TypeKeysUntilGone(const std::string& window, const std::string& keys, double seconds) const {
    constexpr int kTries = 4;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (!IsViewable(window))
            return true;
        // A failed activation is a window that went meanwhile; the loop's next look tells.
        TypeKeys(window, keys);
        if (WaitUntilGone(window, seconds / kTries))
            return true;
    }
    return !IsViewable(window);
}

bool XDisplay::Screenshot(const std::string& png, const std::string& window) const {
    std::error_code ignored;
    fs::remove(png, ignored);
    // One read of the window. xwd reads window by window when windows have colormaps of their
    // own, as Qt's do, and then returns black for a window lying wholly over another of its
    // program although the screen shows it drawn.
    return Run({kImport, "-silent", "-window", window.empty() ? "root" : window, "png:" + png}).exitCode ==
               0 &&
           fs::exists(png);
}

} // namespace vqtest
