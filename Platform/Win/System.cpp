/*
 * Answers Windows process and machine calls from Linux facilities: /proc for the command line and
 * executable folder, waitpid and kill for process state, flock for files still in use. The command
 * line is one static object, built on first use, that HideCommandLineArgument edits in place.
 * Process handles are heap objects registered in g_processes, and g_processLock is held whenever
 * that set or a registered handle is touched.
 */
#include "Platform/Win/System.h"

#include "Platform/Afx/Clock.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string QuoteArgument(const std::string& arg) {
    // An empty argument must be quoted too, or it would vanish from the joined line. The argument
    // a "b comes out as "a \"b".
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> ReadArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    // Each argument ends with a NUL, so two NULs in a row mean an empty argument, which is kept:
    // "a\0\0b\0" gives "a", "" and "b".
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        args.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& arg : args) {
        // QuoteArgument returns at least a pair of quotes, so the line is empty only before the
        // first argument.
        if (!line.empty())
            line += ' ';
        line += QuoteArgument(arg);
    }
    return line;
}

struct ShownCommandLine {
    // Must stay declared before line, whose initialiser reads it.
    std::vector<std::string> args = ReadArguments();
    std::string line = JoinCommandLine(args);
};

ShownCommandLine& TheCommandLine() {
    static ShownCommandLine shown;
    return shown;
}

std::string StripTrailingSlashes(std::string folder) {
    // Stops at one character so that the root folder "/" survives.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string ExecutableFolder() {
    std::string path(PATH_MAX, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return std::string();
    // readlink writes no terminator; its return value is the only sign of where the path ends.
    path.resize(static_cast<size_t>(n));
    // A binary replaced while running still names its folder.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

struct ProcessHandle {
    pid_t pid = 0;
    bool exited = false;
    DWORD exitCode = 0;
};

// Handles are checked against the live set so that a stray or closed handle is refused, not read.
std::mutex g_processLock;
std::set<ProcessHandle*> g_processes;

// The caller holds g_processLock. The pointer is only compared until it is found in the set, so a
// stray value is never dereferenced.
ProcessHandle* AsProcess(HANDLE handle) {
    auto* process = static_cast<ProcessHandle*>(handle);
    return g_processes.count(process) ? process : nullptr;
}

} // namespace

LPCSTR GetCommandLineA() {
    return TheCommandLine().line.c_str();
}

void HideCommandLineArgument(size_t index) {
    ShownCommandLine& shown = TheCommandLine();
    if (index >= shown.args.size())
        return;
    shown.args[index] = "********";
    // The rebuilt line replaces the old string, so a pointer taken from GetCommandLineA before
    // this call must not be used after it.
    shown.line = JoinCommandLine(shown.args);
}

CString GetProgramFolder() {
    const char* env = std::getenv("VQ_PROGRAM_FOLDER");
    if (env && *env)
        return CString(StripTrailingSlashes(env).c_str());
    // Only the executable's own folder is cached; the environment is asked first on each call.
    static const std::string folder = ExecutableFolder();
    return CString(folder.c_str());
}

BOOL GetComputerNameA(LPSTR buffer, DWORD* size) {
    if (!size)
        return FALSE;
    // The name another PC would have: two programs of one test act as two PCs on one data folder.
    const char* given = std::getenv("VQ_COMPUTER_NAME");
    // Zero-filled, with the last byte held back from gethostname, so the name is terminated even
    // when it fills the space.
    char host[256] = {};
    if (!(given && *given) && gethostname(host, sizeof(host) - 1) != 0)
        return FALSE;
    std::string name(given && *given ? given : host);
    // Without a dot, find gives npos and the whole name stays. "pc-12.example.org" becomes
    // "PC-12".
    name = name.substr(0, name.find('.'));
    if (name.size() > MAX_COMPUTERNAME_LENGTH)
        name.resize(MAX_COMPUTERNAME_LENGTH);
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The terminator needs room too: for "BENCH" a buffer of 5 fails and *size becomes 6, while a
    // buffer of 6 succeeds and *size becomes 5.
    if (!buffer || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    afx::SleepFor(std::chrono::milliseconds(milliseconds));
}

DWORD GetTickCount() {
    auto since = afx::SteadyNow().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; unsigned
    // subtraction of two readings stays right across one wrap.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

HANDLE OpenProcessForPid(pid_t pid) {
    // Zero and negative pids address process groups in waitpid and kill, so they never get a
    // handle.
    if (pid <= 0)
        return nullptr;
    auto* process = new ProcessHandle;
    process->pid = pid;
    std::lock_guard<std::mutex> lock(g_processLock);
    g_processes.insert(process);
    return process;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode) {
    std::lock_guard<std::mutex> lock(g_processLock);
    ProcessHandle* process = AsProcess(handle);
    if (!process || !exitCode)
        return FALSE;
    if (!process->exited) {
        int status = 0;
        // With WNOHANG a child that is still running gives 0, which matches no branch below and
        // leaves the answer at STILL_ACTIVE.
        pid_t done = waitpid(process->pid, &status, WNOHANG);
        if (done == process->pid) {
            // A child is reaped only once: keep its code for later questions.
            process->exited = true;
            // A child ended by a signal has no exit status of its own, so it gets 128 plus the
            // signal number, as in a shell: signal 9 gives 137.
            process->exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                                  : static_cast<DWORD>(128 + WTERMSIG(status));
        } else if (done < 0 && errno == ECHILD) {
            // Signal 0 delivers nothing and only asks whether the pid exists. EPERM means it does,
            // so ESRCH alone counts as gone.
            if (kill(process->pid, 0) != 0 && errno == ESRCH) {
                process->exited = true;
                process->exitCode = 0;
            }
        } else if (done < 0 && errno != EINTR) {
            return FALSE;
        }
    }
    *exitCode = process->exited ? process->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_processLock);
    ProcessHandle* process = AsProcess(handle);
    if (!process)
        return FALSE;
    // Closing forgets the handle without ending or reaping the process. A second close of the same
    // handle finds nothing in the set and gives FALSE.
    g_processes.erase(process);
    delete process;
    return TRUE;
}

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The writer's process id in a leftover's name, or 0 for any other name.
pid_t LeftoverWriter(std::string_view name, std::string_view stem, std::string_view suffix) {
    // The name is taken apart from the right, so the stem may itself hold dots: "a.b.4321.7.tmp"
    // with suffix ".tmp" gives counter 7, pid 4321 and stem "a.b".
    if (name.size() <= suffix.size() || !name.ends_with(suffix))
        return 0;
    name.remove_suffix(suffix.size());
    const size_t counterDot = name.rfind('.');
    if (counterDot == std::string_view::npos || counterDot == 0)
        return 0;
    const size_t pidDot = name.rfind('.', counterDot - 1);
    if (pidDot == std::string_view::npos || pidDot == 0)
        return 0;
    std::string_view pid = name.substr(pidDot + 1, counterDot - pidDot - 1);
    std::string_view counter = name.substr(counterDot + 1);
    // Nine digits at most fit a 32-bit pid_t, so std::stol below cannot throw and the cast loses
    // nothing.
    if (!AllDigits(pid) || pid.size() > 9 || !AllDigits(counter) || counter.size() > 9)
        return 0;
    if (!stem.empty() && name.substr(0, pidDot) != stem)
        return 0;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// A writer whose process id means nothing here (another machine on a shared folder, another pid
// namespace) still holds the lock it took on its file. A file that cannot be opened to try is
// judged by its name alone.
bool HeldByAWriter(int folder, const char* name) {
    const int fd = openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock fail at once instead of waiting. A lock won here goes again with
    // the close.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

} // namespace

void RemoveLeftoversOfDeadWriters(const char* folder, std::string_view stem, std::string_view suffix,
                                  bool folders) {
    DIR* dir = opendir(folder);
    if (!dir)
        return;
    std::vector<std::string> deadFolders;
    while (const dirent* entry = readdir(dir)) {
        const pid_t writer = LeftoverWriter(entry->d_name, stem, suffix);
        // Gone only when the system says there is no such process; another user's (EPERM) runs.
        if (writer <= 0 || kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        struct stat status;
        // The link itself is examined, not its target, so it is neither a regular file nor a
        // folder below and stays where it is.
        if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!folders && S_ISREG(status.st_mode)) {
            if (!HeldByAWriter(dirfd(dir), entry->d_name))
                unlinkat(dirfd(dir), entry->d_name, 0);
        } else if (folders && S_ISDIR(status.st_mode) && status.st_uid == geteuid())
            deadFolders.push_back(std::string(folder) + "/" + entry->d_name);
    }
    closedir(dir);
    for (const std::string& path : deadFolders) {
        std::error_code ignored;
        // With an error code a failed removal does not throw, and the remaining folders still get
        // their turn.
        std::filesystem::remove_all(path, ignored);
    }
}
