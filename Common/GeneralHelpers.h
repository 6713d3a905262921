#pragma once
// The free helpers every part of both programs uses: the program folder, files and folders,
// bracketed setting fields, number texts, HTML escaping, waiting for files and processes, the
// clipboard, the printer list and the storefront's site folders.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

// Paths inside the programs use "/"; relative paths written the Windows way ("websites\%s")
// come through here, and every file function below applies it.
CString ToSystemPath(const CString& path);

// Files, folders and processes.

// The program folder, "/" and the name (an empty name leaves the trailing "/").
CString GetProgramPath(const CString& name = CString());
bool WaitForFile(const CString& path, int tries, int pauseMs);
CString ReadFileText(const CString& path);
bool WriteFileText(const CString& path, const CString& text);
void CreateFolderPath(const CString& path, bool lastPartIsFile);
bool FindFiles(const CString& folder, CStringArray& list, bool folders, bool fullPaths);
CString GetFileNameFromPath(const CString& path);
CString SplitPath(const CString& path, CString& folder, CString& separator);
CString JoinPath(const CString& folder, const CString& name, bool noSeparatorForEmptyFolder = false,
                 const CString& separator = "/");
// The name is kept from the old code; the separator given is this system's "/".
CString BackslashIfMissing(const CString& path);
void WaitForProcess(HWND window, HANDLE process, int seconds);
void UpdateWindowChain(HWND window);

// Texts, fields and numbers.

int ExtractBracketField(const CString& text, int start, CString& field);
CString NextBracketField(const CString& text, int& position);
CString ExtractNestedBracketText(const CString& text, int& position);
CString AppendNumber(const CString& text, int number);
CString AppendLongNumber(const CString& text, long number);
CString AppendIndexIfAbove(const CString& name, long index, long limit);
CString FormatLongText(long number);
CString WrapNumber(long number, const CString& delimiter);
CString WrapText(const CString& text, const CString& delimiter);
CString AppendCommaList(const CString& list, const CString& item);
void AddIfNotEmpty(CStringArray& list, const CString& text);
CString StripQuotes(const CString& text);
CString RemoveSpaces(const CString& text);
CString EscapeSqlQuotes(const CString& text);
void EscapeHtml(CString& text, int maxLength = -1, const CString& extraAllowed = CString());
CString ToPlainText(const CString& text);
bool IsNumberText(LPCSTR text);
CString FormatWindowsError(const CString& message, DWORD code);
CString FormatNowText(bool dateOnly, bool partOfDay);
double ParseNumberForRounding(const CString& text);
void RoundNumberText(CString& text, int decimals);
double SnapVatRate(double rate);

// Machine, windows and data.

CString GetThisComputerName();
CString GetDefaultPrinterName(const CString& printer);
bool CopyTextToClipboard(LPCSTR text);
HWND FindWindowByTitle(const CString& firstPattern, const CString& secondPattern);
CString GetStorefrontSiteFolder(CString& site, CString sitesFolder, CString subFolder, int version);
CString GetStorefrontSitesFolder(CString& site, int version);
