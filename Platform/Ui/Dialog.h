#pragma once
// CDialog: a window built from a dialog template, modal (DoModal) or modeless (Create).
// The ids come from the #define header of the template set, which the templates are read with:
//
//   class CSiteNameDlg : public CDialog {
//   public:
//       CSiteNameDlg(CWnd* parent = nullptr) : CDialog(IDD_SITE_NAME, parent) {
//           On(BN_CLICKED, IDC_BROWSE, [this] { OnBrowse(); });
//       }
//       CString m_strSiteName;
//   protected:
//       void DoDataExchange(CDataExchange* pDX) override {
//           DDX_Text(pDX, IDC_SITE_NAME, m_strSiteName);
//           DDV_MaxChars(pDX, m_strSiteName, 50);
//       }
//   };
#include "Platform/Ui/DialogTemplate.h"
#include "Platform/Ui/Wnd.h"

class CDataExchange;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    // A template that is not in the registry; it must outlive the dialog.
    explicit CDialog(const DialogTemplate* dialogTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    // -1 when the template does not exist.
    virtual INT_PTR DoModal();
    // Modeless; the template's WS_VISIBLE decides whether it shows at once. 0 keeps the template
    // given to the constructor.
    virtual BOOL Create(UINT templateId = 0, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}
    // False when a value did not pass its check; the control concerned then has the focus.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    int GetResult() const { return m_nModalResult; }

    const DialogTemplate* GetTemplate() const { return m_pTemplate; }
    // The base units of the dialog's font and dialog units converted with them.
    CSize GetBaseUnits() const { return m_baseUnits; }
    void MapDialogRect(CRect* rect) const;
    void GotoDlgCtrl(CWnd* control);
    // The application's help at the topic of the template's id.
    BOOL OnHelpInfo() override;

    CWnd* m_pParentWnd = nullptr;

protected:
    void DefaultNotify(const CNotify& notify) override;
    // Builds the window inside a parent widget (pages, child dialogs) or as a top-level window.
    BOOL CreateWindowFromTemplate(QWidget* parentWidget, bool child);

private:
    const DialogTemplate* m_pTemplate = nullptr;
    CSize m_baseUnits;
};
