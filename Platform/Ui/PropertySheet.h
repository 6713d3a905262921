#pragma once
// A property sheet: tabs of pages with OK, Cancel and Apply below, modal or as a child window.
// Changing tabs asks the page in front OnKillActive (it may refuse) and the new one OnSetActive.
#include "Platform/Ui/Wnd.h"

#include <vector>

class CPropertyPage;
class QTabWidget;
class QHBoxLayout;

constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr int PSBTN_OK = 1;
constexpr int PSBTN_CANCEL = 2;
constexpr int PSBTN_APPLYNOW = 3;
constexpr int ID_APPLY_NOW = 0x3021;

// Wizard mode: the pages follow one another behind Back, Next and Finish, without tabs.
constexpr DWORD PSH_WIZARD = 0x0020;
constexpr DWORD PSH_WIZARD97 = 0x01000000;
constexpr DWORD PSH_HEADER = 0x00080000;
constexpr DWORD PSH_WATERMARK = 0x00008000;
constexpr DWORD PSWIZB_BACK = 0x1;
constexpr DWORD PSWIZB_NEXT = 0x2;
constexpr DWORD PSWIZB_FINISH = 0x4;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;
constexpr int PSBTN_BACK = 4;
constexpr int PSBTN_NEXT = 5;
constexpr int PSBTN_FINISH = 6;
constexpr int ID_WIZBACK = 0x3023;

// The captions of the sheet's own buttons beside its pages: a page's access keys share the window
// with theirs.
struct SheetButtonCaptions {
    static constexpr const char* kOk = "OK";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kApply = "&Apply";
    static constexpr const char* kBack = "< &Back";
    static constexpr const char* kNext = "&Next >";
    static constexpr const char* kFinish = "Finish";
};
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;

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
    // The sheet has no topic of its own: its buttons and tabs ask the page in front.
    BOOL OnHelpInfo() override;
    // As if the user pressed the button (PSBTN_BACK, PSBTN_NEXT and PSBTN_FINISH in wizard mode).
    BOOL PressButton(int button);

    // Set before the window is built. A modal wizard ends with ID_WIZFINISH or IDCANCEL.
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    bool IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }
    // Which of Back, Next and Finish can be pressed; pages set it when they come to the front.
    void SetWizardButtons(DWORD flags);
    DWORD GetWizardButtons() const { return m_dwWizardButtons; }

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
    void AddWizardButtons(QWidget* sheet, QHBoxLayout* row);
    void ShowHeader(CPropertyPage* page);
    // Back or Next: the page may refuse (-1) or name the template of the page to go to.
    void WizardStep(int direction);
    void WizardFinish();
    bool Activate(int index);
    bool ApplyAll();

    CString m_strCaption;
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = 0;
    QTabWidget* m_pTabs = nullptr;
    bool m_bChild = false;
    DWORD m_dwWizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
    QWidget* m_pHeader = nullptr;
};
