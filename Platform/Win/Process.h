#pragma once
// Starting other programs. Each argument reaches the program as one argument, whatever blanks or
// quotes it holds: nothing goes through a shell.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A file name as a program's argument: a relative name starting with "-" would be taken for an
// option, and "./" in front keeps it the same file. Other names and addresses are left alone.
CString FileNameArgument(const CString& file);

// The first executable file of that name in PATH's folders (an empty folder is the current one),
// as starting the program finds it; empty when there is none.
CString FindProgramOnPath(const CString& name);

// A program without "/" is looked up on PATH. The new process inherits only the standard input,
// output and error. Returns a process handle of Platform/Win/System.h (close it with CloseHandle),
// or null when the program could not be started.
HANDLE StartProgram(const CString& program, const std::vector<CString>& arguments,
                    const CString& workingFolder = CString());

// How a program run by RunProgramAndWait or OpenWithDesktop ended.
struct ProgramRun {
    enum class End {
        NotStarted,  // error holds the errno
        Exited,      // exitCode holds the exit status, or 128 + the signal that ended it
        TimedOut,    // still running at its time limit, so it was ended with its process group
        LeftRunning, // still running at its time limit and left to run (see OpenWithDesktop)
    };
    End end = End::NotStarted;
    int exitCode = -1;
    int error = 0;
    CString program;
    DWORD timeLimitMs = 0;
    // What the program wrote to its standard error, when the run kept it (RunProgramKeepingErrors).
    CString errorOutput;

    bool Succeeded() const { return end == End::Exited && exitCode == 0; }
    // For an opener: it said yes, or it is still showing the file.
    bool Opened() const { return Succeeded() || end == End::LeftRunning; }
    // What went wrong, naming the program (and the limit when it ran out); empty on success.
    CString Problem() const;
};

// Starts the program in a process group of its own and waits for it at most timeLimitMs. A
// program still running then is sent SIGTERM with its whole group (helpers it started included),
// given a short grace and then killed; the result says TimedOut. The limit is measured on the real
// clock, never the replaceable pause, since the child runs in real time. The environment's
// "NAME=value" entries change the program's environment (see EnvironmentWith).
ProgramRun RunProgramAndWait(const CString& program, const std::vector<CString>& arguments, DWORD timeLimitMs,
                             const CString& workingFolder = CString(),
                             const std::vector<CString>& environment = {});

// Our environment with each "NAME=value" of the changes in place of the variable of that name, or
// added: what a started program sees when a few variables must differ for it.
std::vector<std::string> EnvironmentWith(const std::vector<CString>& changes);

// As RunProgramAndWait, with the bytes as the program's standard input (closed after them). A
// program that stops reading early gets no more; the limit covers writing and waiting together.
ProgramRun RunProgramWithInput(const CString& program, const std::vector<CString>& arguments,
                               const std::string& input, DWORD timeLimitMs);

// As RunProgramAndWait, with what the program writes to its standard output collected in output.
ProgramRun RunProgramForOutput(const CString& program, const std::vector<CString>& arguments,
                               DWORD timeLimitMs, std::string& output);

// As RunProgramAndWait, with the first kKeptErrorBytes of what the program writes to its standard
// error kept in the run's errorOutput instead of reaching ours: a failed program's own words say why
// it failed.
ProgramRun RunProgramKeepingErrors(const CString& program, const std::vector<CString>& arguments,
                                   DWORD timeLimitMs);
inline constexpr size_t kKeptErrorBytes = 4096;

// Opens the file or address with the desktop's program for it (xdg-open) and waits at most
// timeLimitMs for the opener's verdict. Without a desktop session xdg-open runs the viewer itself
// in the foreground: ending it at the limit would close what the user is reading, so it is left
// running (LeftRunning, which counts as opened) and collected when it ends.
ProgramRun OpenWithDesktop(const CString& target, DWORD timeLimitMs);
inline constexpr DWORD kOpenerTimeLimitMs = 30000;

// Shared with code that starts a program its own way (the renderer session keeps a pipe to
// Chromium), so that it starts and waits for it as the functions above do.

// A thread that blocks or ignores signals must not hand that on: SIGTERM has to reach the child.
// Clears the child's signal mask and sets the usual signals back to their defaults; returns the
// flags to add for posix_spawnattr_setflags.
short ResetChildSignals(posix_spawnattr_t& attributes);

// True once the child has ended, without reaping it: while it is a zombie its pid (and so its
// process group id) cannot be given to another process.
bool HasEnded(pid_t pid);

// Polls on the real clock until the child has ended or the deadline has passed; the thread's own
// work runs meanwhile (afx::WhileWaiting).
bool WaitUntilEnded(pid_t pid, std::chrono::steady_clock::time_point deadline);
