/*
 * Wraps the platform's folder dialog and keeps the chosen folder and a shortened status text. That
 * dialog hands back just its final choice, so DoModal calls the two notification methods itself,
 * one before browsing and one after a choice.
 */
#include "Common/Ui/FolderBrowser.h"

#include "Platform/Ui/FolderDialog.h"
#include "Platform/Ui/Wnd.h"

namespace {
constexpr int kStatusLength = 35;
}

CFolderBrowser::CFolderBrowser(const CString& initialFolder, UINT flags, CWnd* owner)
    : m_pOwner(owner), m_nFlags(flags | BIF_STATUSTEXT), m_strInitialFolder(initialFolder) {}

CString CFolderBrowser::CutStatusText(const CString& text) {
    if (text.GetLength() <= kStatusLength)
        return text;
    // The dots come on top of the limit: a path of 40 characters becomes 38 long.
    return CutText(text, kStatusLength) + "...";
}

void CFolderBrowser::OnInitialized() {
    SetStatusText(m_strInitialFolder);
}

void CFolderBrowser::OnSelectionChanged(const CString& path) {
    m_strFolder = path;
    SetStatusText(path);
}

INT_PTR CFolderBrowser::DoModal() {
    m_strFolder = m_strInitialFolder;
    OnInitialized();
    CString chosen;
    if (!BrowseForFolder(m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr, m_strTitle, m_strInitialFolder,
                         chosen) ||
        chosen.IsEmpty())
        return IDCANCEL;
    OnSelectionChanged(chosen);
    return IDOK;
}
