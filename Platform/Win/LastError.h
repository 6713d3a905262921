#pragma once
// The calling thread's last error, as GetLastError keeps it on Windows.
#include "Platform/Afx/WinTypes.h"
#include "Platform/Win/Registry.h" // the codes the registry calls share

constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

DWORD GetLastError();
void SetLastError(DWORD code);
