#pragma once
// Named mutexes shared by the processes of one user. Each is a lock file in the folder "vq" of
// the user's runtime folder (GetUserRuntimeFolder) held with open-file-description locks: byte 0 is
// held shared by every open handle (so a creator can tell that the mutex existed), byte 1
// exclusively by the owner. The system drops both when a process dies, which frees an abandoned
// mutex.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Creates or opens the mutex; the last error is ERROR_ALREADY_EXISTS when another handle (in
// this or another process) had it open. Null on failure.
HANDLE CreateMutexA(void* security, BOOL initialOwner, LPCSTR name);
// WAIT_OBJECT_0 once this handle owns the mutex, WAIT_TIMEOUT, or WAIT_FAILED. Ownership belongs
// to the handle: a second handle of the same process waits like another process would.
DWORD WaitForMutex(HANDLE mutex, DWORD milliseconds);
BOOL ReleaseMutex(HANDLE mutex);
// Closing drops ownership too.
BOOL CloseMutex(HANDLE mutex);

// The user's runtime folder: $XDG_RUNTIME_DIR, or when the session sets none (cron, ssh, a
// service) /tmp/vq-<uid>, made private (mode 0700) and used only when it is the user's own.
// Empty when there is none.
CString GetUserRuntimeFolder();
// The folder that holds the lock files, created (mode 0700) when missing.
CString GetRuntimeLockFolder();
