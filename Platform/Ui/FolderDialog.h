#pragma once
// The folder browser, through one replaceable function like the file dialog.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <functional>

using FolderDialogHandler =
    std::function<bool(const CString& title, const CString& initialFolder, CString& chosen)>;
FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler);

// True with the chosen folder, false when cancelled (or when no display is wanted).
BOOL BrowseForFolder(HWND owner, const CString& title, const CString& initialFolder, CString& chosen);
