#pragma once
// The machine and its windows: computer name, printers, clipboard, window search, waiting for a
// started program while its window keeps painting.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

void WaitForProcess(HWND window, HANDLE process, int seconds);
void UpdateWindowChain(HWND window);
CString GetThisComputerName();
CString GetDefaultPrinterName(const CString& printer);
bool CopyTextToClipboard(LPCSTR text);
HWND FindWindowByTitle(const CString& firstPattern, const CString& secondPattern);
