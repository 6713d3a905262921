/*
 * Asks for an import file, typed in or picked with a browse dialog. m_strFileName carries the name
 * in and out: DoDataExchange moves it between the member and the edit field, and OnBrowse uses the
 * same exchange around the file dialog. The order type only selects the file types offered.
 */
#include "Common/Ui/PromptForFilenameDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"

namespace {
constexpr const char* kPromptForFilenameTitle = "Prompt for Filename Dialog Error";
} // namespace

CPromptForFilenameDlg::CPromptForFilenameDlg(const CString& fileName, int orderType, CWnd* parent)
    : CResizableDialog(CommonDialogTemplate(IDD_PROMPT_FOR_FILENAME), parent, true), m_strFileName(fileName),
      m_nOrderType(orderType) {
    On(BN_CLICKED, IDC_BROWSE, [this] { OnBrowse(); });
}

void CPromptForFilenameDlg::GetFileTypes(int orderType, CString& defaultExtension, CString& filter) {
    ImportFileFilter(orderType, defaultExtension, filter);
}

void CPromptForFilenameDlg::DoDataExchange(CDataExchange* pDX) {
    RunReported(kPromptForFilenameTitle, [&] {
        SetErrorStep(-1);
        // Runs both ways: UpdateData(TRUE) reads the field into the member, UpdateData(FALSE)
        // writes it back.
        DDX_Text(pDX, IDC_IMPORT_FILE, m_strFileName);
    });
}

BOOL CPromptForFilenameDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kPromptForFilenameTitle, [&] {
        SetErrorStep(-1);
        InitLayout({{IDC_IMPORT_FILE, 0x0085},
                    {IDC_BROWSE, 0x0009},
                    {IDC_IMPORT_NOTE, 0x0086},
                    {IDOK, 0x000A},
                    {IDCANCEL, 0x000A}});
    });
    return TRUE;
}

void CPromptForFilenameDlg::OnBrowse() {
    RunReported(kPromptForFilenameTitle, [&] {
        SetErrorStep(-1);
        // Fetches what the user has typed, so that the file dialog starts from it.
        UpdateData(TRUE);
        CString extension, filter;
        GetFileTypes(m_nOrderType, extension, filter);
        CFileDialog dialog(TRUE, extension, m_strFileName.IsEmpty() ? nullptr : m_strFileName.GetString(),
                           OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, nullptr);
        // Cancelling leaves the field and the member as they were.
        if (dialog.DoModal() == IDOK) {
            m_strFileName = dialog.GetPathName();
            UpdateData(FALSE);
        }
    });
}
