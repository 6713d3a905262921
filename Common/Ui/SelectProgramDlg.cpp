/*
 * Loads the remembered choice for one use, lets the user change it, then stores it and runs the
 * program on the file. The constructor fills the members, the handlers keep them in step with the
 * controls through UpdateData, and OK leads to RunProgram. When the remembered choice says not to
 * ask, OnInitDialog posts the OK itself, so both cases take the same path.
 */
#include "Common/Ui/SelectProgramDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/ServiceDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/WinApp.h"

namespace {

const ErrorTitle kSelectProgramTitle("SelectProgram Error");

} // namespace

CSelectProgramDlg::CSelectProgramDlg(const CString& file, const CString& use, const CString& title,
                                     const CString& defaultProgram, CWnd* parent)
    : CResizableDialog(UseServiceDialogTemplate(IDD_SELECT_PROGRAM), parent, true), m_strFile(file),
      m_strUse(use), m_strTitle(title) {
    RunReported(kSelectProgramTitle, [&] {
        SetErrorStep(-1);
        CProgramChoice choice(use, defaultProgram, AfxGetAppName());
        m_strProgram = choice.m_strProgram;
        m_nHow = choice.m_nHow;
        m_bDontAskAgain = choice.m_bDontAsk ? 1 : 0;
    });
    On(BN_CLICKED, IDC_PROGRAM_BROWSE, [this] { OnBrowse(); });
    On(BN_CLICKED, IDC_DEFAULT_PROGRAM, [this] { OnUseDefaultProgram(); });
    On(BN_CLICKED, IDC_OTHER_PROGRAM, [this] { UpdateProgramControls(); });
}

void CSelectProgramDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PROGRAM, m_strProgram);
    // The value is the button's position in its group, counted from IDC_DEFAULT_PROGRAM, so the
    // order of the radio buttons in the template must agree with the CProgramChoice constants.
    DDX_Radio(pDX, IDC_DEFAULT_PROGRAM, m_nHow);
    DDX_Check(pDX, IDC_DONT_ASK_AGAIN, m_bDontAskAgain);
}

BOOL CSelectProgramDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kSelectProgramTitle, [&] {
        SetErrorStep(-1);
        InitLayout({{IDC_PROGRAM, 0x0080},
                    {IDOK, 0x000A},
                    {IDCANCEL, 0x000A},
                    {IDC_PROGRAM_BROWSE, 0x0009},
                    {IDC_DEFAULT_PROGRAM, 0x0005},
                    {IDC_OTHER_PROGRAM, 0x0005},
                    {IDC_PROGRAM_FRAME, 0x0086}});
        SetWindowText(m_strTitle);
        // This reads the controls back into the members, so the base OnInitDialog has to have
        // filled the controls first.
        UpdateProgramControls();
        // Posting lets OnInitDialog return before the OK is handled.
        if (m_bDontAskAgain)
            PostCommand(IDOK);
    });
    return TRUE;
}

void CSelectProgramDlg::UpdateProgramControls() {
    RunReported(kSelectProgramTitle, [&] {
        SetErrorStep(-1);
        UpdateData(TRUE);
        bool other = m_nHow != CProgramChoice::kDefaultProgram;
        if (CWnd* edit = GetDlgItem(IDC_PROGRAM))
            edit->EnableWindow(other);
        if (CWnd* browse = GetDlgItem(IDC_PROGRAM_BROWSE))
            browse->EnableWindow(other);
    });
}

void CSelectProgramDlg::OnUseDefaultProgram() {
    RunReported(kSelectProgramTitle, [&] {
        SetErrorStep(-1);
        // Reading everything first keeps the radio buttons and the tick as they are when only the
        // path is cleared and written back.
        UpdateData(TRUE);
        m_strProgram.Empty();
        UpdateData(FALSE);
    });
    UpdateProgramControls();
}

void CSelectProgramDlg::OnBrowse() {
    RunReported(kSelectProgramTitle, [&] {
        SetErrorStep(-1);
        UpdateData(TRUE);
        CFileDialog dialog(TRUE, "*.exe, *.*", m_strProgram.IsEmpty() ? nullptr : m_strProgram.GetString(),
                           OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                           "Programs(*.exe)|*.exe|All Files (*.*)|*.*|");
        if (dialog.DoModal() == IDOK) {
            m_strProgram = dialog.GetPathName();
            UpdateData(FALSE);
        }
    });
}

void CSelectProgramDlg::OnOK() {
    RunProgram();
}

void CSelectProgramDlg::RunProgram() {
    RunReported(kSelectProgramTitle, [&] {
        SetErrorStep(-1);
        UpdateData(TRUE);
        // The use and the application name pick the entry; the values it starts with are replaced
        // by those of the dialog before Save.
        CProgramChoice choice(m_strUse, CString(), AfxGetAppName());
        choice.m_strProgram = m_strProgram;
        choice.m_nHow = m_nHow;
        choice.m_bDontAsk = m_bDontAskAgain != 0;
        choice.Save();
        // Hidden, not destroyed: Run still needs the handle, and DoModal does not return before
        // EndDialog.
        ShowWindow(SW_HIDE);
        m_outcome = choice.Run(m_strFile, GetSafeHwnd());
        // An exception from Run skips this step, although Save has already happened.
        choice.SaveDontAsk();
    });
    // The result is IDOK whatever the run gave; callers learn that from GetOutcome.
    EndDialog(IDOK);
}
