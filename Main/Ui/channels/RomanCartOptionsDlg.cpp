/*
 * Edits the custom value column of each stored extra field name, or the first column while there
 * are no names. The constructor loads m_options from the database, OnInitDialog fills the list
 * from it, and ChangeNumber changes one row in memory and in the list together. Edits stay in
 * m_options until OnOK reads the controls, checks the whole set and saves it. List rows and m_Rows
 * share one index, so the list must keep the order of m_Rows.
 */
#include "Main/Ui/channels/RomanCartOptionsDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Main/Ui/channels/CustomNumberDlg.h"
#include "Main/channels/RomanCartImport.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kRomanCartOptionsTitle("Roman Cart Options Error");
} // namespace

CRomanCartOptionsDlg::CRomanCartOptionsDlg(long settingsNumber, std::vector<long> otherTypes, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_ROMANCART_OPTIONS), parent), m_options(settingsNumber),
      m_otherTypes(std::move(otherTypes)) {
    // Loads before the window exists, because OnInitDialog takes the column widths and the rows
    // from m_options.
    RunReported(kRomanCartOptionsTitle, [&] {
        SetErrorStep(-1);
        CDBAccess database;
        m_options.Load(database);
    });
    On(BN_CLICKED, IDC_RCOPT_CHANGE, [this] { ChangeNumber(); });
    On(NM_DBLCLK, IDC_RCOPT_FIELDS, [this] { ChangeNumber(); });
}

void CRomanCartOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_RCOPT_FIRST_NUMBER, m_options.m_nFirstColumn);
}

BOOL CRomanCartOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kRomanCartOptionsTitle, [&] {
        SetErrorStep(-2);
        CString caption;
        caption.Format("%s Options", GetOrderTypeName(CRomanCartImport::kOrderType).GetString());
        SetWindowText(caption);
        m_list.SubclassDlgItem(IDC_RCOPT_FIELDS, this);
        m_list.InsertColumn(0, "Number", LVCFMT_LEFT, static_cast<int>(m_options.m_nNumberWidth));
        m_list.InsertColumn(1, "Description", LVCFMT_LEFT, static_cast<int>(m_options.m_nNameWidth));
        FillList();
        // The first column only decides while no name has one.
        if (CWnd* first = GetDlgItem(IDC_RCOPT_FIRST_NUMBER))
            first->EnableWindow(m_options.m_Rows.empty());
        // The reverse of the first column box: with three names the button is on and the box off,
        // with none the box is on and the button off.
        if (CWnd* change = GetDlgItem(IDC_RCOPT_CHANGE))
            change->EnableWindow(!m_options.m_Rows.empty());
        UpdateData(FALSE);
    });
    return TRUE;
}

void CRomanCartOptionsDlg::FillList() {
    m_list.DeleteAllItems();
    for (int i = 0; i < static_cast<int>(m_options.m_Rows.size()); ++i) {
        m_list.InsertItem(i, FormatLongText(m_options.m_Rows[i].number));
        m_list.SetItemText(i, 1, m_options.m_Rows[i].name);
    }
}

void CRomanCartOptionsDlg::ChangeNumber() {
    RunReported(kRomanCartOptionsTitle, [&] {
        SetErrorStep(-4);
        const int item = m_list.GetNextItem(-1, LVNI_SELECTED);
        // GetNextItem gives -1 when no row is selected, which a double click on empty space can
        // cause. The upper bound keeps the index inside m_Rows.
        if (item < 0 || item >= static_cast<int>(m_options.m_Rows.size()))
            return;
        // A reference, so the new number lands in m_options directly. It is not compared with the
        // other rows here: names in columns 3 and 5 can be swapped in two steps, and the set is
        // checked in OnOK.
        CRomanCartCustom::Row& row = m_options.m_Rows[item];
        CCustomNumberDlg number(this);
        number.m_nNumber = row.number;
        number.m_sLabel = row.name;
        if (number.DoModal() != IDOK)
            return;
        row.number = number.m_nNumber;
        m_list.SetItemText(item, 0, FormatLongText(row.number));
    });
}

void CRomanCartOptionsDlg::OnOK() {
    RunReported(kRomanCartOptionsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        // An empty text means the options are accepted. Otherwise the text is shown and the window
        // stays open, as EndDialog is not reached.
        const CString refusal = m_options.Check();
        if (!refusal.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), refusal, AfxGetAppName(), MB_OK);
            return;
        }
        // Takes the widths as the user dragged them, so that they are saved with the rows.
        m_options.m_nNumberWidth = m_list.GetColumnWidth(0);
        m_options.m_nNameWidth = m_list.GetColumnWidth(1);
        CDBAccess database;
        // A failed save was reported; the window stays open with what was entered.
        if (m_options.Save(database, m_otherTypes))
            EndDialog(IDOK);
    });
}
