#pragma once
// A private X display for tests that drive the programs' real windows: Xvfb on a display number
// nobody uses (no TCP), jwm with a tray for tray icons to dock into, the X tools run against it
// and the programs started on it. Everything it started is stopped when the object goes, also
// after a failed assertion; the machine's own DISPLAY plays no part.
#include "support/RunProgram.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vqtest {

struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class XDisplay {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 900;
    // The window manager's tray, a bar along the bottom edge with the task list and the dock.
    static constexpr int kTrayHeight = 28;

    // folder: where the window manager's configuration and the servers' output go.
    explicit XDisplay(const std::string& folder);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // Xvfb, jwm, xdotool, xprop, xwininfo and ImageMagick's import are installed.
    static bool Available();
    // Why the display or its window manager did not start; empty when both run.
    const std::string& Error() const { return m_error; }
    // ":<n>", the value of DISPLAY for it.
    const std::string& Name() const { return m_name; }

    // Runs an X tool against this display (DISPLAY set for the tool alone), at most ten seconds.
    ProgramResult Run(const std::vector<std::string>& args) const;

    // Starts a program on this display: the test's environment with DISPLAY set and without
    // QT_QPA_PLATFORM, so that Qt draws real windows. Its standard output and error go to
    // outputFile. Killed with the display unless it ended before.
    pid_t StartProgram(const std::vector<std::string>& args, const std::string& outputFile);
    // The exit status of a program started here, 128 + signal, or -1 when it did not end within
    // the limit (it is killed then).
    int WaitExit(pid_t program, double seconds);
    bool IsRunning(pid_t program);

    // Visible windows whose title holds `title`, as xdotool's decimal ids.
    std::vector<std::string> VisibleWindows(const std::string& title) const;
    // The first visible window holding `title` that `accept` takes, waited for; "" after the limit.
    std::string WaitForWindow(const std::string& title, double seconds,
                              const std::function<bool(const std::string&)>& accept = nullptr) const;
    // For WaitForWindow: takes windows at least `width` pixels wide, such as a program's main
    // window and not its hints or progress window.
    std::function<bool(const std::string&)> AtLeastWide(int width) const;
    // Waits until the window is no longer visible; false when it still is after the limit.
    bool WaitUntilGone(const std::string& window, double seconds) const;
    // Where the window's inside is on the screen.
    std::optional<WindowGeometry> Geometry(const std::string& window) const;
    // Every visible window holding `title` anywhere in the window tree: also menus and icons
    // docked in the tray, which xdotool's search leaves out.
    std::vector<std::string> AllWindows(const std::string& title) const;
    // The titles of the windows of a program (its WM_CLASS name) that the window manager looks
    // after, shown or not, sorted: a window made and never meant to be seen is among them, menus
    // and tips (which bypass the window manager) are not.
    std::vector<std::string> ProgramWindowTitles(const std::string& className) const;
    // The first of them that `accept` takes, waited for; "" after the limit.
    std::string WaitForAnyWindow(const std::string& title, double seconds,
                                 const std::function<bool(const std::string&)>& accept = nullptr) const;
    // The tray icon of a program docked in the window manager's tray: a visible window holding
    // `title` inside the tray along the bottom edge, waited for; "" after the limit.
    std::string WaitForDockedIcon(const std::string& title, double seconds) const;
    // Moves the pointer to the middle of the window and clicks a button there (1 left, 3 right).
    bool ClickMiddle(const std::string& window, int button) const;
    // The visible window this one is a dialog of (WM_TRANSIENT_FOR) as a decimal id; "" for a
    // main window.
    std::string TransientFor(const std::string& window) const;
    // Mapped, and all its parents too.
    bool IsViewable(const std::string& window) const;
    // Activates the window and types keys as xdotool names them ("alt+o", "Escape").
    bool TypeKeys(const std::string& window, const std::string& keys) const;
    // Types keys that close the window (a question's answer) and waits for it to go. A key typed
    // as a window comes up can reach the program before it takes keys there, so the keys are typed
    // again while the window stays: only for keys that do nothing once it has gone.
    bool TypeKeysUntilGone(const std::string& window, const std::string& keys, double seconds) const;
    // A PNG of the whole screen as it is shown, or of one window's inside (parts that other
    // windows cover come out undefined, so a window alone is taken when it is on top).
    bool Screenshot(const std::string& png, const std::string& window = "") const;

private:
    // The first window the list names that accept takes, waited for; empty after the limit.
    std::string WaitForListed(const std::function<std::vector<std::string>()>& list, double seconds,
                              const std::function<bool(const std::string&)>& accept) const;
    bool StartServer(const std::string& folder);
    bool StartWindowManager(const std::string& folder);
    static void Stop(pid_t& pid);

    std::string m_name;
    std::string m_error;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::vector<pid_t> m_programs;
};

} // namespace vqtest
