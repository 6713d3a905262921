#pragma once
// Paths, files and folders. Paths inside the programs use "/"; relative paths written the
// Windows way ("websites\\%s") come through ToSystemPath, and every file function below applies it.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <functional>
#include <string>

CString ToSystemPath(const CString& path);

// The program folder, "/" and the name (an empty name leaves the trailing "/").
CString GetProgramPath(const CString& name = CString());
// A new empty file in the program folder named prefix, six random characters, then extension;
// no other program gets the same name. Empty when none could be made.
CString CreateUniqueProgramFile(const CString& prefix, const CString& extension = CString());
bool WaitForFile(const CString& path, int tries, int pauseMs);
CString ReadFileText(const CString& path);
// The file's lines from offset on, a buffer at a time (a file can be larger than the memory a
// reader may take), broken at CR LF, a lone CR or a lone LF; ended tells whether a line end
// followed. Stops when visit gives false; false when the file cannot be read or visit stopped.
bool ForEachFileLine(const CString& path, long long offset,
                     const std::function<bool(const std::string& line, bool ended)>& visit);
bool WriteFileText(const CString& path, const CString& text);
void CreateFolderPath(const CString& path, bool lastPartIsFile);
bool FindFiles(const CString& folder, CStringArray& list, bool folders, bool fullPaths);
CString GetFileNameFromPath(const CString& path);
CString SplitPath(const CString& path, CString& folder, CString& separator);
CString JoinPath(const CString& folder, const CString& name, bool noSeparatorForEmptyFolder = false,
                 const CString& separator = "/");
// The name is kept from the old code; the separator given is this system's "/".
CString BackslashIfMissing(const CString& path);
