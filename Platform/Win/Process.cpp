#include "Platform/Win/Process.h"

#include "Platform/Afx/WhileWaiting.h"
#include "Platform/Win/System.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Between SIGTERM and SIGKILL: long enough for a renderer to clean up its helpers.
constexpr auto kEndGrace = std::chrono::seconds(2);

enum class AtLimit { End, LeaveRunning };

pid_t Spawn(const CString& program, const std::vector<CString>& arguments, const CString& workingFolder,
            bool ownGroup, int& error, int inputFd = -1, int outputFd = -1,
            const std::vector<CString>& environment = {}, int errorFd = -1) {
    error = ENOENT;
    if (program.IsEmpty())
        return -1;
    std::vector<CString> texts;
    texts.push_back(program);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (CString& text : texts)
        argv.push_back(const_cast<char*>(text.GetString()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    if (errorFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    // CreateProcess was asked to inherit no handles.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingFolder.IsEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.GetString());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = 0;
    if (ownGroup) {
        // A group of its own lets a time limit end the helpers the program started as well.
        posix_spawnattr_setpgroup(&attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    flags |= ResetChildSignals(attributes);
    posix_spawnattr_setflags(&attributes, flags);
    std::vector<std::string> changed;
    std::vector<char*> envp;
    if (!environment.empty()) {
        changed = EnvironmentWith(environment);
        for (std::string& entry : changed)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
    pid_t pid = -1;
    error = posix_spawnp(&pid, program.GetString(), &actions, &attributes, argv.data(),
                         environment.empty() ? environ : envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

int Reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void EndProcessGroup(pid_t pid) {
    kill(-pid, SIGTERM);
    WaitUntilEnded(pid, SteadyClock::now() + kEndGrace);
    // Also when the leader went at SIGTERM: helpers of its group may have stayed behind.
    kill(-pid, SIGKILL);
}

// Waits for the started program until the deadline; past it the group is ended (or left running)
// and the run says which.
void WaitForRun(pid_t pid, SteadyClock::time_point deadline, AtLimit atLimit, ProgramRun& run) {
    if (WaitUntilEnded(pid, deadline)) {
        run.exitCode = Reap(pid);
        run.end = ProgramRun::End::Exited;
    } else if (atLimit == AtLimit::LeaveRunning) {
        // Waiting for the viewer to close is this thread's whole job.
        std::thread([pid] { Reap(pid); }).detach();
        run.end = ProgramRun::End::LeftRunning;
    } else {
        EndProcessGroup(pid);
        Reap(pid);
        run.end = ProgramRun::End::TimedOut;
    }
}

// The result of a run about to start, naming the program and its limit for Problem.
ProgramRun NewRun(const CString& program, DWORD timeLimitMs) {
    ProgramRun run;
    run.program = program;
    run.timeLimitMs = timeLimitMs;
    return run;
}

// The pipe for the program's input or output; false with the errno in the run when there is none.
bool OpenPipe(int (&fds)[2], ProgramRun& run) {
    if (pipe2(fds, O_CLOEXEC) == 0)
        return true;
    run.error = errno;
    return false;
}

ProgramRun Run(const CString& program, const std::vector<CString>& arguments, DWORD timeLimitMs,
               const CString& workingFolder, AtLimit atLimit, const std::vector<CString>& environment = {}) {
    ProgramRun run = NewRun(program, timeLimitMs);
    pid_t pid =
        Spawn(program, arguments, workingFolder, atLimit == AtLimit::End, run.error, -1, -1, environment);
    if (pid <= 0)
        return run;
    run.error = 0;
    WaitForRun(pid, SteadyClock::now() + std::chrono::milliseconds(timeLimitMs), atLimit, run);
    return run;
}

// Writes the bytes to the pipe until all are written, the reader has gone or the deadline has passed.
// SIGPIPE is held back on this thread meanwhile, so a reader that quits early gives EPIPE, not the end
// of the program.
void WriteInput(int fd, const std::string& input, SteadyClock::time_point deadline) {
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool brokenPipe = false;
    size_t written = 0;
    while (written < input.size()) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0)
            break;
        int polled = afx::PollOneSlice(fd, POLLOUT, left);
        if (polled < 0 && errno != EINTR)
            break;
        if (polled <= 0)
            continue;
        ssize_t count = write(fd, input.data() + written, input.size() - written);
        if (count < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            brokenPipe = errno == EPIPE;
            break;
        }
        written += static_cast<size_t>(count);
    }
    if (brokenPipe) {
        // Take the pending signal off this thread before it is unblocked.
        timespec none{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Runs the program with one of its outputs (STDOUT_FILENO or STDERR_FILENO) into a pipe, and
// collects up to keepBytes of it. The pipe is read to its end even past that, so that a talkative
// program never blocks on a full pipe; the time limit covers reading and waiting together.
ProgramRun RunReading(const CString& program, const std::vector<CString>& arguments, DWORD timeLimitMs,
                      int which, std::string& output, size_t keepBytes) {
    output.clear();
    ProgramRun run = NewRun(program, timeLimitMs);
    int fds[2];
    if (!OpenPipe(fds, run))
        return run;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeLimitMs);
    pid_t pid = Spawn(program, arguments, CString(), true, run.error, -1,
                      which == STDOUT_FILENO ? fds[1] : -1, {}, which == STDERR_FILENO ? fds[1] : -1);
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        return run;
    }
    run.error = 0;
    // Read until the program (and every helper holding its output) is done, or the deadline.
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0)
            break;
        int polled = afx::PollOneSlice(fds[0], POLLIN, left);
        if (polled < 0 && errno != EINTR)
            break;
        if (polled <= 0)
            continue;
        char chunk[4096];
        ssize_t count = read(fds[0], chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        if (output.size() < keepBytes)
            output.append(chunk, std::min(static_cast<size_t>(count), keepBytes - output.size()));
    }
    close(fds[0]);
    WaitForRun(pid, deadline, AtLimit::End, run);
    return run;
}

CString LimitText(DWORD milliseconds) {
    CString text;
    if (milliseconds == 1000)
        text = "1 second";
    else if (milliseconds % 1000 == 0)
        text.Format("%lu seconds", static_cast<unsigned long>(milliseconds / 1000));
    else
        text.Format("%lu milliseconds", static_cast<unsigned long>(milliseconds));
    return text;
}

} // namespace

short ResetChildSignals(posix_spawnattr_t& attributes) {
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    return POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
}

bool HasEnded(pid_t pid) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        if (errno != EINTR)
            return true;
    return info.si_pid == pid;
}

bool WaitUntilEnded(pid_t pid, SteadyClock::time_point deadline) {
    auto step = std::chrono::milliseconds(1);
    while (!HasEnded(pid)) {
        afx::WhileWaiting();
        auto now = SteadyClock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<SteadyClock::duration>(step, deadline - now));
        step = std::min(step * 2, std::chrono::milliseconds(50));
    }
    return true;
}

CString ProgramRun::Problem() const {
    CString text;
    switch (end) {
    case End::NotStarted:
        text.Format("Cannot start %s (%s)", program, std::strerror(error));
        break;
    case End::Exited:
        if (exitCode != 0)
            text.Format("%s ended with exit code %d", program, exitCode);
        break;
    case End::TimedOut:
        text.Format("%s was still running after its time limit of %s and was stopped", program,
                    LimitText(timeLimitMs));
        break;
    case End::LeftRunning:
        break;
    }
    return text;
}

CString FindProgramOnPath(const CString& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/" + name.str();
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return CString(candidate.c_str());
        start = end + 1;
    }
    return CString();
}

CString FileNameArgument(const CString& file) {
    return file.Left(1) == "-" ? "./" + file : file;
}

HANDLE StartProgram(const CString& program, const std::vector<CString>& arguments,
                    const CString& workingFolder) {
    int error = 0;
    pid_t pid = Spawn(program, arguments, workingFolder, false, error);
    return pid > 0 ? OpenProcessForPid(pid) : nullptr;
}

ProgramRun RunProgramAndWait(const CString& program, const std::vector<CString>& arguments, DWORD timeLimitMs,
                             const CString& workingFolder, const std::vector<CString>& environment) {
    return Run(program, arguments, timeLimitMs, workingFolder, AtLimit::End, environment);
}

std::vector<std::string> EnvironmentWith(const std::vector<CString>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    for (const CString& change : changes) {
        const std::string text = change.str();
        const size_t equals = text.find('=');
        if (equals == std::string::npos || equals == 0)
            continue;
        const std::string name = text.substr(0, equals + 1);
        std::erase_if(entries, [&](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        entries.push_back(text);
    }
    return entries;
}

ProgramRun RunProgramWithInput(const CString& program, const std::vector<CString>& arguments,
                               const std::string& input, DWORD timeLimitMs) {
    ProgramRun run = NewRun(program, timeLimitMs);
    int fds[2];
    if (!OpenPipe(fds, run))
        return run;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeLimitMs);
    pid_t pid = Spawn(program, arguments, CString(), true, run.error, fds[0]);
    close(fds[0]);
    if (pid <= 0) {
        close(fds[1]);
        return run;
    }
    run.error = 0;
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    WriteInput(fds[1], input, deadline);
    close(fds[1]);
    WaitForRun(pid, deadline, AtLimit::End, run);
    return run;
}

ProgramRun RunProgramForOutput(const CString& program, const std::vector<CString>& arguments,
                               DWORD timeLimitMs, std::string& output) {
    return RunReading(program, arguments, timeLimitMs, STDOUT_FILENO, output, std::string::npos);
}

ProgramRun RunProgramKeepingErrors(const CString& program, const std::vector<CString>& arguments,
                                   DWORD timeLimitMs) {
    std::string errors;
    ProgramRun run = RunReading(program, arguments, timeLimitMs, STDERR_FILENO, errors, kKeptErrorBytes);
    run.errorOutput = CString(errors);
    return run;
}

ProgramRun OpenWithDesktop(const CString& target, DWORD timeLimitMs) {
    // xdg-open knows no "--" to end its options.
    return Run("xdg-open", {FileNameArgument(target)}, timeLimitMs, CString(), AtLimit::LeaveRunning);
}
