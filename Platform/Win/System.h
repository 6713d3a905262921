#pragma once
// The few process and machine calls of the Windows API that the shared code stands on.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <string_view>
#include <sys/types.h>

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

// The command line as Windows shows it: arguments joined by blanks, those holding blanks or
// tabs (or empty ones) in double quotes. Built once from /proc/self/cmdline.
LPCSTR GetCommandLineA();
// From now on GetCommandLineA shows the argument at this position (0 is the program) as asterisks:
// a program given a password on its command line keeps it out of its log. Called at start, before
// another thread may read the line.
void HideCommandLineArgument(size_t index);

// The folder of the running executable (from /proc/self/exe) without a trailing "/", or the
// folder named by VQ_PROGRAM_FOLDER when it is set. Read each time, so tests can move it.
CString GetProgramFolder();

// The host name up to its first dot, cut to 15 characters and upper-cased like a NetBIOS name.
// VQ_COMPUTER_NAME, when set, stands in for the host name.
// *size holds the buffer size; on success it becomes the length without the terminator. A buffer
// that is too small gives FALSE with *size set to the size needed.
BOOL GetComputerNameA(LPSTR buffer, DWORD* size);

// Goes through the one replaceable pause of Platform/Afx/Clock.h.
void Sleep(DWORD milliseconds);
// Milliseconds since an arbitrary start, wrapping like the Windows counter; pauses let pass by a
// replaced Sleep count as time gone by.
DWORD GetTickCount();

// A process handle wraps a pid. The exit code of a child is collected with waitpid (without
// blocking) and kept in the handle; a process that is not our child is followed with kill(pid, 0)
// and gives exit code 0 once it is gone.
HANDLE OpenProcessForPid(pid_t pid);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Closes a handle made by OpenProcessForPid; anything else gives FALSE.
BOOL CloseHandle(HANDLE handle);

// A writer names its temporary files "<stem>.<pid>.<n><suffix>". Removes the regular ones in the
// folder whose writer no longer exists on this machine; an empty stem takes any stem, another only
// that one. A process the system reports as running (of any user) keeps its files, and so does a
// writer elsewhere that holds a lock (flock) on its file. With folders,
// it removes folders of ours so named instead, with all they hold (a link is never followed).
void RemoveLeftoversOfDeadWriters(const char* folder, std::string_view stem, std::string_view suffix,
                                  bool folders = false);
