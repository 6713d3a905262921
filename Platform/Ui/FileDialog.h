#pragma once
// The open and save file dialog. Every request goes through one replaceable function, so tests
// answer it and runs without a display cancel it instead of waiting.
#include "Platform/Ui/Wnd.h"

#include <functional>

constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

struct FileDialogRequest {
    bool open = true;
    CString title;
    CString initialPath;
    // In the MFC form: "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*|".
    CString filter;
    CString defaultExtension;
    DWORD flags = 0;
};

// Returns true with the chosen path, false when cancelled.
using FileDialogHandler = std::function<bool(const FileDialogRequest& request, CString& chosen)>;
// An empty handler restores the real dialog. Returns the previous handler.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
// The filter in Qt's form: "TXT Files (*.txt);;All Files (*)".
CString QtFileFilter(const CString& filter);

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);

    INT_PTR DoModal();
    CString GetPathName() const { return m_strPathName; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    FileDialogRequest m_request;

private:
    CString m_strPathName;
};
