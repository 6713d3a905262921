/*
 * Runs a program found through PATH, waits for it and returns its exit code with standard output
 * and standard error joined in one text. Both streams share one pipe, which is read to its end
 * before the child is reaped. When the program cannot be started, the output holds the reason
 * instead.
 */
#include "support/RunProgram.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vqtest {

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& folder) {
    ProgramResult result;
    if (args.empty()) {
        result.output = "no program named";
        return result;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        result.output = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The originals are close-on-exec, but the copies made by dup2 are not, so the child keeps
    // just descriptors 1 and 2.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the read loop would never see the end of the output.
    close(pipeEnds[1]);
    if (error != 0) {
        close(pipeEnds[0]);
        result.output = args[0] + ": " + std::strerror(error);
        return result;
    }
    char block[4096];
    for (;;) {
        ssize_t count = read(pipeEnds[0], block, sizeof(block));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        result.output.append(block, static_cast<size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace vqtest
