#pragma once
// A page of a property sheet: a child dialog made when the sheet first shows it.
#include "Platform/Ui/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const DialogTemplate* dialogTemplate);

    // Coming to the front: refreshes the controls from the members (not the first time, which
    // OnInitDialog did). FALSE keeps the page from being shown.
    virtual BOOL OnSetActive();
    // Leaving: takes and checks the controls' values; FALSE keeps the page in front.
    virtual BOOL OnKillActive();
    // OK or Apply on the sheet, for every page that was made; FALSE keeps the sheet open.
    virtual BOOL OnApply();
    virtual void OnReset() { OnCancel(); }
    virtual BOOL OnQueryCancel() { return TRUE; }
    // Wizard buttons on the page in front: 0 goes on to the neighbouring page, -1 stays, any
    // other value is the template id of the page to go to. Leaving still asks OnKillActive.
    virtual LRESULT OnWizardBack() { return 0; }
    virtual LRESULT OnWizardNext() { return 0; }
    // After OnKillActive; FALSE keeps the wizard open.
    virtual BOOL OnWizardFinish() { return TRUE; }
    // The wizard header over the page; false when the page shows none.
    virtual bool GetWizardHeader(CString& /*title*/, CString& /*subTitle*/) const { return false; }
    void OnOK() override {}
    void OnCancel() override {}
    // Enables the sheet's Apply button.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_bModified; }

    CString GetCaption() const;
    CPropertySheet* m_pSheet = nullptr;
    CString m_strCaption;

protected:
    void DefaultNotify(const CNotify& /*notify*/) override {}

private:
    friend class CPropertySheet;
    BOOL CreatePage(QWidget* container);

    bool m_bFirstSetActive = true;
    BOOL m_bModified = FALSE;
};
