/*
 * Runs named functions of the test binary in processes of their own and forks small processes
 * whose end a test controls. Static ChildRegistration objects fill a map of names; StartChild
 * launches the same binary with a switch and a name, and RunChildIfAsked in the new process finds
 * that name in its own map and runs the body.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <map>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vqtest {

namespace {
std::map<std::string, ChildBody>& Children() {
    // Registrations run during static initialisation, in no fixed order between source files, so
    // the map is created on first use.
    static std::map<std::string, ChildBody> children;
    return children;
}
constexpr const char* kChildSwitch = "--vq-child";
} // namespace

ChildRegistration::ChildRegistration(const char* name, ChildBody body) {
    Children()[name] = body;
}

pid_t DeadProcess() {
    pid_t pid = fork();
    // _exit skips the exit handlers and the flushing of output buffers copied from the parent.
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
}

pid_t StartChild(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/proc/self/exe", kChildSwitch, name};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, cargv.data(), environ) != 0)
        throw std::runtime_error("cannot start child " + name);
    return pid;
}

int RunChildren(const std::vector<std::pair<std::string, std::vector<std::string>>>& children) {
    std::vector<pid_t> pids;
    for (const auto& [name, args] : children)
        pids.push_back(StartChild(name, args));
    int result = 0;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by signal 9 counts as 137. The first failure in starting order is kept,
        // and the others are still waited for.
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != 0 && result == 0)
            result = code;
    }
    return result;
}

bool RunChildIfAsked(int argc, char** argv, int& exitCode) {
    if (argc < 3 || std::string(argv[1]) != kChildSwitch)
        return false;
    auto it = Children().find(argv[2]);
    // True is returned for an unknown name too, so that the child does not go on as a normal test
    // run.
    if (it == Children().end()) {
        exitCode = 127;
        return true;
    }
    exitCode = it->second(std::vector<std::string>(argv + 3, argv + argc));
    return true;
}

} // namespace vqtest

namespace vqtest {

HeldChild::HeldChild(int exitCode) {
    int release[2];
    if (pipe(release) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        // The read ends when the last write end is closed, so the child must close its own copy or
        // it would wait for itself.
        close(release[1]);
        char byte;
        while (read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(exitCode);
    }
    close(release[0]);
    m_release = release[1];
}

void HeldChild::Release() {
    if (m_release < 0)
        return;
    close(m_release);
    m_release = -1;
    siginfo_t info{};
    // WNOWAIT leaves the ended child uncollected, so a later wait can still fetch its exit status.
    waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
}

HeldChild::~HeldChild() {
    Release();
    if (m_pid > 0)
        waitpid(m_pid, nullptr, WNOHANG);
}

} // namespace vqtest
