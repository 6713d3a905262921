#pragma once
// CFolderBrowser: the folder browser, opened at an initial folder, with the chosen folder
// afterwards. It has no window of its own; the platform's folder dialog does the browsing.
#include "Platform/Afx/String.h"
#include "Platform/Ui/WinUser.h"

class CWnd;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_STATUSTEXT = 0x0004;

class CFolderBrowser {
public:
    explicit CFolderBrowser(const CString& initialFolder = CString(), UINT flags = 0, CWnd* owner = nullptr);
    virtual ~CFolderBrowser() = default;

    // IDOK (1) with a folder chosen; IDCANCEL (2) otherwise, the chosen folder then being the
    // last one the browser showed (the initial one when the selection never changed).
    virtual INT_PTR DoModal();
    CString GetFolder() const { return m_strFolder; }
    CString GetStatusText() const { return m_strStatusText; }
    UINT GetFlags() const { return m_nFlags; }

    // Texts longer than 35 characters keep their first 35 and get "...".
    static CString CutStatusText(const CString& text);

protected:
    virtual void OnInitialized();
    virtual void OnSelectionChanged(const CString& path);
    void SetStatusText(const CString& text) { m_strStatusText = CutStatusText(text); }

private:
    CWnd* m_pOwner;
    CString m_strTitle = "Current Selection";
    UINT m_nFlags;
    CString m_strInitialFolder;
    CString m_strFolder;
    CString m_strStatusText;
};
