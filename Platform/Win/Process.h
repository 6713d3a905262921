#pragma once
// Starting other programs. Each argument reaches the program as one argument, whatever blanks or
// quotes it holds: nothing goes through a shell.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <vector>

// A program without "/" is looked up on PATH. The new process inherits only the standard input,
// output and error. Returns a process handle of Platform/Win/System.h (close it with CloseHandle),
// or null when the program could not be started.
HANDLE StartProgram(const CString& program, const std::vector<CString>& arguments,
                    const CString& workingFolder = CString());

// Starts the program and waits until it ends: its exit code, or -1 when it could not be started.
int RunProgramAndWait(const CString& program, const std::vector<CString>& arguments,
                      const CString& workingFolder = CString());
