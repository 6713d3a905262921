#pragma once
// A property sheet: tabs of pages with OK, Cancel and Apply below, modal or as a child window.
// Changing tabs asks the page in front OnKillActive (it may refuse) and the new one OnSetActive.
#include "Platform/Ui/Wnd.h"

#include <vector>

class CPropertyPage;
class QTabWidget;

constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 2;
constexpr int PSBTN_APPLYNOW = 3;
constexpr int ID_APPLY_NOW = 0x3021;

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(const CString& caption = CString(), CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    int GetActiveIndex() const { return m_nActive; }
    int GetPageIndex(CPropertyPage* page) const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    void SetTitle(const CString& caption);

    virtual INT_PTR DoModal();
    // Modeless; with WS_CHILD inside the parent and without buttons.
    virtual BOOL Create(CWnd* parent = nullptr,
                        DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    virtual BOOL OnInitDialog() { return TRUE; }
    void EndDialog(int result) { EndModalLoop(result); }
    // As if the user pressed the button.
    BOOL PressButton(int button);

    struct {
        DWORD dwFlags = 0;
    } m_psh;
    CWnd* m_pParentWnd = nullptr;

protected:
    void DefaultNotify(const CNotify& notify) override;

private:
    friend class CPropertyPage;
    void PageModified();
    BOOL BuildWindow(QWidget* parentWidget, bool child);
    bool Activate(int index);
    bool ApplyAll();

    CString m_strCaption;
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = 0;
    QTabWidget* m_pTabs = nullptr;
    bool m_bChild = false;
};
