#include "Platform/Win/Process.h"

#include "Platform/Win/System.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace {

pid_t Spawn(const CString& program, const std::vector<CString>& arguments, const CString& workingFolder) {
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
    // CreateProcess was asked to inherit no handles.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workingFolder.IsEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.GetString());
    pid_t pid = -1;
    int error = posix_spawnp(&pid, program.GetString(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

} // namespace

HANDLE StartProgram(const CString& program, const std::vector<CString>& arguments,
                    const CString& workingFolder) {
    pid_t pid = Spawn(program, arguments, workingFolder);
    return pid > 0 ? OpenProcessForPid(pid) : nullptr;
}

int RunProgramAndWait(const CString& program, const std::vector<CString>& arguments,
                      const CString& workingFolder) {
    pid_t pid = Spawn(program, arguments, workingFolder);
    if (pid <= 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
