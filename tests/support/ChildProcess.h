#pragma once
// Tests that need a second program (two writers of one store, two lockers of one file)
// start this same test binary again as a named child.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace vqtest {

using ChildBody = int (*)(const std::vector<std::string>& args);

struct ChildRegistration {
    ChildRegistration(const char* name, ChildBody body);
};

// Starts one child and returns its process id without waiting, for a test that ends it itself.
pid_t StartChild(const std::string& name, const std::vector<std::string>& args);

// Starts every child at once and waits for all of them. Returns 0 when every child exited
// with 0, else the first failing child's exit status (or 128 + signal).
int RunChildren(const std::vector<std::pair<std::string, std::vector<std::string>>>& children);

// A forked child that runs until the test releases it, then exits with the given code: a child
// that ends at a moment the test chooses, never after some time.
class HeldChild {
public:
    explicit HeldChild(int exitCode);
    ~HeldChild();
    HeldChild(const HeldChild&) = delete;
    HeldChild& operator=(const HeldChild&) = delete;

    pid_t Pid() const { return m_pid; }
    // Lets it exit and waits until it has, without collecting it (that is the code under test's part).
    void Release();

private:
    pid_t m_pid = -1;
    int m_release = -1;
};

// The id of a process that has exited and been collected: a lock or file it left is a dead owner's.
pid_t DeadProcess();

// Called by the test main: runs the child named on the command line, if any.
bool RunChildIfAsked(int argc, char** argv, int& exitCode);

} // namespace vqtest

#define VQ_CHILD(name)                                                                                       \
    static int vqChild_##name(const std::vector<std::string>& args);                                         \
    static ::vqtest::ChildRegistration vqChildReg_##name(#name, &vqChild_##name);                            \
    static int vqChild_##name([[maybe_unused]] const std::vector<std::string>& args)
