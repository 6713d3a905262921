// VQ_PKQ, the scheduler: its window runs the scheduled tasks until it is closed. SIGTERM, SIGINT
// and SIGHUP (the session ending) close it as the tray's "&Close" does. The one switch,
// --unattended, runs it on servers: no display, no tray icon, every run-log line also in the
// program log and on standard output.
#include "Automation/AutomationApp.h"
#include "Automation/AutomationDlg.h"
#include "Automation/TaskDescription.h"
#include "Common/Settings/LogFile.h"
#include "Main/Ui/ProgramServices.h"
#include "Platform/Ui/TrayIcon.h"
#include "Platform/Win/UnattendedSink.h"

#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    // Nothing else is safe here; the window thread reads the pipe.
    [[maybe_unused]] ssize_t written = write(g_signalPipe[1], &byte, 1);
}

bool OpenSignalPipe() {
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0 &&
           sigaction(SIGHUP, &action, nullptr) == 0;
}

// Each list line once in the program log (unless the log writes it already) and once on stdout.
void MirrorLine(const CString& line) {
    if (!g_Log.IsLoggingToFile())
        g_Log.WriteFileLine(CLogFile::WithoutListTime(line), true);
    std::fwrite(line.GetString(), 1, static_cast<size_t>(line.GetLength()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// What a box would have shown goes where the run log puts it and to standard error as well, so
// whoever started the program sees it (a refused second start, for one).
class StderrSink : public CUnattendedSink {
public:
    StderrSink() : m_previous(SetUnattendedSink(this)) {}
    ~StderrSink() override { SetUnattendedSink(m_previous); }
    bool IsUnattended() const override { return m_previous && m_previous->IsUnattended(); }
    void WriteLine(const CString& text) override {
        std::fprintf(stderr, "%s\n", text.GetString());
        std::fflush(stderr);
        if (m_previous)
            m_previous->WriteLine(text);
    }

private:
    CUnattendedSink* m_previous;
};

} // namespace

int main(int argc, char** argv) {
    bool unattended = false;
    for (int i = 1; i < argc; ++i)
        unattended = unattended || std::strcmp(argv[i], "--unattended") == 0;
    std::unique_ptr<StderrSink> boxesToStderr;
    if (unattended) {
        boxesToStderr = std::make_unique<StderrSink>();
        // Before Qt starts: nobody sees a window, and no box waits for an answer.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        AllowTrayIcons(false);
    }
    if (!OpenSignalPipe()) {
        std::perror("VQ_PKQ: signals");
        return 2;
    }

    CAutomationApp app([unattended](CAutomationApp& running, bool hideFromTaskBar) {
        InstallProgramServices();
        CAutomationDlg window;
        window.HideFromTaskBar(hideFromTaskBar);
        if (unattended)
            window.MirrorLinesTo(MirrorLine);
        QSocketNotifier stop(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&stop, &QSocketNotifier::activated, [&window] {
            char bytes[16];
            while (read(g_signalPipe[0], bytes, sizeof(bytes)) > 0) {
            }
            window.CloseNow();
        });
        running.m_pMainWnd = &window;
        if (unattended)
            // Once the window has set up its schedule: nobody sees it, so say what it will do.
            QTimer::singleShot(0, [&window] {
                const CStringArray lines =
                    DescribeScheduleState(window.Options(), window.Engine().GetStatusText());
                g_Log.AddLine("Automation runs without a window; Ctrl+C or SIGTERM stops it.");
                for (int i = 0; i < lines.GetSize(); ++i)
                    g_Log.AddLine(lines[i]);
            });
        window.DoModal();
        running.m_pMainWnd = nullptr;
        if (unattended)
            MirrorLine("Automation stopped.");
    });
    const int exitCode = app.Run(argc, argv);
    return exitCode;
}
