#pragma once
// The one window through which features hand a file to an outside program and wait until the
// user is done with it: the desktop's default program or one of the user's choice, remembered
// per use, optionally without asking again. When DoModal returns the program has ended (or did
// not start and was reported).
#include "Common/Settings/ProgramChoice.h"
#include "Common/Ui/ResizableDialog.h"

class CSelectProgramDlg : public CResizableDialog {
public:
    CSelectProgramDlg(const CString& file, const CString& use, const CString& title,
                      const CString& defaultProgram, CWnd* parent = nullptr);

    CString m_strProgram;
    int m_nHow = CProgramChoice::kOtherProgram;
    int m_bDontAskAgain = 0;
    CString m_strFile;
    CString m_strUse;
    CString m_strTitle;

    // How the last run went.
    CProgramChoice::Outcome GetOutcome() const { return m_outcome; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // OK: saves the choice, runs the program and waits for it.
    void OnOK() override;

    void RunProgram();
    void OnBrowse();
    void OnUseDefaultProgram();
    void UpdateProgramControls();

private:
    CProgramChoice::Outcome m_outcome = CProgramChoice::Outcome::Ran;
};
