/*
 * Edits the name, order type, file and prompt flag of one import type and shows the help page of
 * the selected order type. While the window is open the list rows supply the type code for help
 * and browsing; on OK the row's text is read instead, and FinishOK turns it back into
 * m_nOrderType. Derived windows pass their own template, can set m_bOwnLayout, and call FinishOK
 * from their own OnOK once their settings are in m_sFile.
 */
#include "Main/Ui/import/ImportTypeDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/HelpBrowser.h"
#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Main/import/ImportTypeChoices.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"

namespace {

const ErrorTitle kImportTypeTitle("Import Type Dialog Error");

// eDirectory (12) is never offered, nor the order types that no window sets up (0, 14, 15).
constexpr int kFirstListedType = 1;
constexpr int kLastListedType = 13;
constexpr int kEDirectory = 12;
// OK looks the selected name up among these, lowest code first.
constexpr int kLastNamedType = 14;

} // namespace

CImportTypeDlg::CImportTypeDlg(const CString& orderTypeName, const CString& file, bool promptForFile,
                               const CString& name, UINT templateId, CWnd* parent)
    : CResizableDialog(ImportDialogTemplate(templateId), parent, true), m_sName(name),
      m_sOrderTypeName(orderTypeName), m_sFile(file), m_bPromptForFile(promptForFile) {
    On(LBN_SELCHANGE, IDC_IMPTYPE_ORDER_TYPE, [this] { OnSelChangeOrderType(); });
    On(BN_CLICKED, IDC_IMPTYPE_BROWSE, [this] { OnBrowseFile(); });
}

CString CImportTypeDlg::HelpPagePathFor(int orderType) {
    return ToSystemPath(GetProgramPath("Help\\" + ImportTypeHelpPage(orderType)));
}

// Derived windows call this first and then exchange their own fields, so the limits they check
// come after the fields here have been read.
void CImportTypeDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_IMPTYPE_ORDER_TYPE, m_orderTypes);
    DDX_Text(pDX, IDC_IMPTYPE_NAME, m_sName);
    DDX_Text(pDX, IDC_IMPTYPE_FILE, m_sFile);
    DDX_Check(pDX, IDC_IMPTYPE_PROMPT, m_bPromptForFile);
    // The list is filled and selected by the window itself; only its choice is read back.
    if (pDX->m_bSaveAndValidate)
        DDX_LBString(pDX, IDC_IMPTYPE_ORDER_TYPE, m_sOrderTypeText);
}

BOOL CImportTypeDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kImportTypeTitle, [&] {
        // The browser has to exist before ShowHelpPageOf below sends the first page to it.
        m_pBrowser = CreateHelpBrowser(GetDlgItem(IDC_IMPTYPE_HELP));
        m_orderTypes.ResetContent();
        int select = -1;
        for (int type = kFirstListedType; type <= kLastListedType; ++type) {
            if (type == kEDirectory)
                continue;
            const CString typeName = GetOrderTypeName(type);
            const int row = m_orderTypes.AddString(typeName);
            // Row and code differ: in an unsorted list type 1 lands in row 0 and, with 12 left
            // out, type 13 in row 11. SelectedOrderType therefore reads the code from here.
            m_orderTypes.SetItemData(row, static_cast<DWORD_PTR>(type));
            if (select < 0 && typeName == m_sOrderTypeName)
                select = row;
        }
        // A name that matches no row opens on the first one, so the help page has an order type to
        // show.
        m_orderTypes.SetCurSel(select < 0 ? 0 : select);
        ShowHelpPageOf(SelectedOrderType());
        // A derived window with other controls makes its own InitLayout call after this method has
        // returned to it.
        if (!m_bOwnLayout)
            InitLayout({{IDC_IMPTYPE_HELP, ANCHOR_WIDEN | ANCHOR_TALLER},
                        {IDC_IMPTYPE_ORDER_TYPE, ANCHOR_TALLER},
                        {IDC_IMPTYPE_FILE_LABEL, ANCHOR_DOWN},
                        {IDC_IMPTYPE_FILE, ANCHOR_DOWN},
                        {IDC_IMPTYPE_BROWSE, ANCHOR_DOWN},
                        {IDC_IMPTYPE_PROMPT, ANCHOR_DOWN},
                        {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                        {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
    });
    return TRUE;
}

int CImportTypeDlg::SelectedOrderType() const {
    const int row = m_orderTypes.GetCurSel();
    return row < 0 ? -1 : static_cast<int>(m_orderTypes.GetItemData(row));
}

void CImportTypeDlg::ShowHelpPageOf(int orderType) {
    m_sHelpPagePath = HelpPagePathFor(orderType);
    ShowHelpPage(m_pBrowser, m_sHelpPagePath);
}

void CImportTypeDlg::OnSelChangeOrderType() {
    RunReported(kImportTypeTitle, [&] { ShowHelpPageOf(SelectedOrderType()); });
}

void CImportTypeDlg::OnBrowseFile() {
    RunReported(kImportTypeTitle, [&] {
        CString defaultExtension, filter;
        ImportFileFilter(SelectedOrderType(), defaultExtension, filter);
        // Browsing reads and writes the control only, so no other field is checked or stored by
        // it. m_sFile follows at the next UpdateData(TRUE).
        const CString current = GetDlgItemText(IDC_IMPTYPE_FILE);
        CFileDialog dialog(TRUE, defaultExtension, current.IsEmpty() ? nullptr : current.GetString(),
                           OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter, this);
        if (dialog.DoModal() == IDOK)
            SetDlgItemText(IDC_IMPTYPE_FILE, dialog.GetPathName());
    });
}

// Needs a successful UpdateData(TRUE) beforehand, which fills m_sOrderTypeText. If no name
// matches, m_nOrderType keeps its value and the window still closes with IDOK.
void CImportTypeDlg::FinishOK() {
    // Two order types may share a display name; the lower code wins.
    // An unnamed type must not match a list without a selection.
    for (int type = 1; type <= kLastNamedType && !m_sOrderTypeText.IsEmpty(); ++type) {
        if (GetOrderTypeName(type) == m_sOrderTypeText) {
            m_nOrderType = type;
            break;
        }
    }
    EndDialog(IDOK);
}

// When UpdateData refuses a field, FinishOK is not reached: the window stays open and m_nOrderType
// is untouched.
void CImportTypeDlg::OnOK() {
    bool read = false;
    RunReported(kImportTypeTitle, [&] { read = UpdateData(TRUE); });
    if (read)
        FinishOK();
}
