/*
 * Lets the user edit the list of mappings and two addresses in a resizable window. Row n of the
 * list control shows element n of m_mappings, and the handlers keep this true: they change the
 * vector first, then the same rows, then call UpdateButtons. The addresses live in the edit fields
 * while the window is open and reach the members only through UpdateData, which OnExport and OnOK
 * call before using them. Column widths come from the stored settings when the window opens and go
 * back there on OK.
 */
#include "OrderProcessor/OrderProcessorOptionsDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "OrderProcessor/DeliveryOptionsFile.h"
#include "OrderProcessor/ExportOptionsDlg.h"
#include "OrderProcessor/ImportOptionsDlg.h"
#include "OrderProcessor/MappingDescription.h"
#include "OrderProcessor/MappingDlg.h"
#include "OrderProcessor/OrderProcessorDialogTemplates.h"
#include "OrderProcessor/OrderProcessorSettings.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <utility>

namespace {

const ErrorTitle kOrderProcessorOptionsTitle("Options Error");

// Listed by column index: RefreshRow fills columns 0 to 3 in this same order, so a heading moved
// here needs its text moved there.
constexpr const char* kColumnNames[COrderProcessorSettings::kColumnCount] = {
    "Name", "Order Test", "Orders Found/Delivered Action", "Not Delivered Action (if applicable)"};

} // namespace

// The mappings and addresses are copied, but the catalogue and the site are kept as references, so
// both must outlive the dialog.
COrderProcessorOptionsDlg::COrderProcessorOptionsDlg(const CRuleCatalogue& catalogue,
                                                     const std::vector<MappingRecord>& mappings,
                                                     const CString& website, const CString& website2,
                                                     const CSiteSession& site, CWnd* parent)
    : CResizableDialog(OrderProcessorDialogTemplate(IDD_ORDER_PROCESSOR_OPTIONS), parent),
      m_mappings(mappings), m_strWebsite(website), m_strWebsite2(website2), m_catalogue(catalogue),
      m_site(site) {
    // Cuts a longer list at its end: of 510 mappings, 0 to 499 stay, and after OK the caller gets
    // back only those.
    if (m_mappings.size() > static_cast<size_t>(kMaxMappings))
        m_mappings.resize(kMaxMappings);
    On(BN_CLICKED, IDC_OPTIONS_ADD, [this] { OnAdd(); });
    On(BN_CLICKED, IDC_OPTIONS_DELETE, [this] { OnDelete(); });
    On(BN_CLICKED, IDC_OPTIONS_EDIT, [this] { OnEdit(); });
    // A double click can also land where no row is; OnEdit then finds no selection and returns.
    On(NM_DBLCLK, IDC_OPTIONS_MAPPINGS, [this] { OnEdit(); });
    // The list also sends this when code selects a row, so UpdateButtons can run in the middle of
    // another handler. It only reads the vector and the selection, and must stay that way.
    On(LVN_ITEMCHANGED, IDC_OPTIONS_MAPPINGS, [this] { UpdateButtons(); });
    On(BN_CLICKED, IDC_OPTIONS_MOVE_UP, [this] { OnMoveUp(); });
    On(BN_CLICKED, IDC_OPTIONS_MOVE_DOWN, [this] { OnMoveDown(); });
    On(BN_CLICKED, IDC_OPTIONS_EXPORT, [this] { OnExport(); });
    On(BN_CLICKED, IDC_OPTIONS_IMPORT, [this] { OnImport(); });
}

// The colours are decimal text with red in the lowest byte, then green, then blue: 65535 is
// 0x00FFFF, red and green full, so yellow; 4227072 is 0x408000, mostly green; 255 is red alone.
// The test and action numbers are looked up in the rule catalogue when the rules run.
MappingRecord COrderProcessorOptionsDlg::SampleMapping() {
    MappingRecord mapping;
    mapping.Name = "Test Yellow Orders";
    mapping.TestType = 0;
    mapping.TestValue = "65535";
    mapping.DeliveredAction = 1;
    mapping.DeliveredValue = "4227072";
    mapping.NotDeliveredAction = 1;
    mapping.NotDeliveredValue = "255";
    mapping.DeliveryCheck = true;
    mapping.Memo = true;
    mapping.StoreDelivery = true;
    return mapping;
}

// Serves both directions: UpdateData(TRUE) copies the fields to the members, UpdateData(FALSE) the
// members to the fields.
void COrderProcessorOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_OPTIONS_WEBSITE, m_strWebsite);
    DDX_Text(pDX, IDC_OPTIONS_WEBSITE2, m_strWebsite2);
}

BOOL COrderProcessorOptionsDlg::OnInitDialog() {
    // Everything below reaches the list through m_mappingList, so it is attached to the control
    // first.
    m_mappingList.SubclassDlgItem(IDC_OPTIONS_MAPPINGS, this);
    CResizableDialog::OnInitDialog();
    RunReported(kOrderProcessorOptionsTitle, [&] {
        constexpr UINT bothWays = 0x0180, bottomLeft = 0x0002, bottomWider = 0x0082, corner = 0x000A;
        InitLayout({{IDC_OPTIONS_RULES_GROUP, bothWays},
                    {IDC_OPTIONS_MAPPINGS, bothWays},
                    {IDC_OPTIONS_ADD, bottomLeft},
                    {IDC_OPTIONS_DELETE, bottomLeft},
                    {IDC_OPTIONS_EDIT, bottomLeft},
                    {IDC_OPTIONS_WEBSITE_LABEL, bottomLeft},
                    {IDC_OPTIONS_WEBSITE, bottomWider},
                    {IDC_OPTIONS_WEBSITE2, bottomWider},
                    {IDC_OPTIONS_WEBSITE_FRAME, bottomWider},
                    {IDOK, corner},
                    {IDC_OPTIONS_MOVE_UP, corner},
                    {IDC_OPTIONS_MOVE_DOWN, corner},
                    {IDC_OPTIONS_IMPORT, corner},
                    {IDC_OPTIONS_EXPORT, corner}});
        m_mappingList.SetExtendedStyle(m_mappingList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        for (int column = 0; column < COrderProcessorSettings::kColumnCount; ++column)
            m_mappingList.InsertColumn(column, kColumnNames[column], LVCFMT_LEFT,
                                       COrderProcessorSettings::ReadColumnWidth(column));
        {
            // Without the site's colours the list shows their numbers.
            CDBAccess database(m_site, true);
            // Must come before FillList, because RefreshRow passes the loaded colours to the
            // functions that describe a mapping.
            if (database.IsOpen())
                m_colours.Load(database.GetDatabase());
        }
        FillList();
        // A column the user never sized shows its heading and its rules whole.
        for (int column = 0; column < COrderProcessorSettings::kColumnCount; ++column) {
            const int width = COrderProcessorSettings::ReadColumnWidth(column);
            // A stored width equal to the default counts as never sized. With a default of 150, a
            // stored 160 is left alone, while 150 goes on to be fitted.
            if (width != COrderProcessorSettings::kDefaultColumnWidths[column])
                continue;
            // For the last column this style also stretches the column over the width left in the
            // control.
            m_mappingList.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
            // Fitting may also shrink a column; one that comes out at 90 with a default of 150 is
            // set back to 150.
            if (m_mappingList.GetColumnWidth(column) < width)
                m_mappingList.SetColumnWidth(column, width);
        }
        SelectRow(0);
        UpdateButtons();
    });
    return TRUE;
}

// Rebuilds every row from m_mappings. Deleting the rows loses the selection, so callers follow
// with SelectRow and UpdateButtons.
void COrderProcessorOptionsDlg::FillList() {
    m_mappingList.DeleteAllItems();
    for (size_t row = 0; row < m_mappings.size(); ++row) {
        // The row has to exist before RefreshRow can set its texts.
        m_mappingList.InsertItem(static_cast<int>(row), "");
        RefreshRow(static_cast<int>(row));
    }
}

// The row must already be in both the vector and the list; nothing is checked here.
void COrderProcessorOptionsDlg::RefreshRow(int row) {
    const MappingRecord& mapping = m_mappings[static_cast<size_t>(row)];
    m_mappingList.SetItemText(row, 0, mapping.Name);
    m_mappingList.SetItemText(row, 1, DescribeMappingRule(mapping, m_catalogue, m_colours.Entries()));
    m_mappingList.SetItemText(row, 2, DescribeFoundAction(mapping, m_catalogue, m_colours.Entries()));
    m_mappingList.SetItemText(row, 3, DescribeNotDeliveredAction(mapping, m_catalogue, m_colours.Entries()));
}

// Callers rely on a row out of range being ignored: 0 for an empty list, or -1 after the last
// mapping is deleted.
void COrderProcessorOptionsDlg::SelectRow(int row) {
    if (row < 0 || row >= m_mappingList.GetItemCount())
        return;
    m_mappingList.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_mappingList.EnsureVisible(row);
}

int COrderProcessorOptionsDlg::GetSelectedMapping() const {
    return m_mappingList.GetNextItem(-1, LVNI_SELECTED);
}

// Moving up needs a row above the selection and moving down one below it. With three mappings and
// row 2 selected, up is enabled and down is not.
void COrderProcessorOptionsDlg::UpdateButtons() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        const int count = static_cast<int>(m_mappings.size());
        const int selected = GetSelectedMapping();
        // The window itself stops at 499; an import may bring the list to the full 500.
        GetDlgItem(IDC_OPTIONS_ADD)->EnableWindow(count + 1 < kMaxMappings);
        GetDlgItem(IDC_OPTIONS_DELETE)->EnableWindow(selected >= 0);
        GetDlgItem(IDC_OPTIONS_EDIT)->EnableWindow(selected >= 0);
        GetDlgItem(IDC_OPTIONS_MOVE_UP)->EnableWindow(selected >= 1);
        GetDlgItem(IDC_OPTIONS_MOVE_DOWN)->EnableWindow(selected >= 0 && selected < count - 1);
    });
}

void COrderProcessorOptionsDlg::OnAdd() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        // The same limit as the button's: with 498 mappings one more is accepted, with 499 the
        // method returns.
        if (static_cast<int>(m_mappings.size()) + 1 >= kMaxMappings)
            return;
        const MappingRecord proposal = m_mappings.empty() ? SampleMapping() : MappingRecord();
        CMappingDlg dialog(m_catalogue, proposal, m_site);
        if (dialog.DoModal() != IDOK)
            return;
        m_mappings.push_back(dialog.m_mapping);
        // A new mapping goes to the end of the list, so the rules run comes to it last.
        const int row = static_cast<int>(m_mappings.size()) - 1;
        m_mappingList.InsertItem(row, "");
        RefreshRow(row);
        UpdateButtons();
    });
}

void COrderProcessorOptionsDlg::OnEdit() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        const int selected = GetSelectedMapping();
        if (selected < 0)
            return;
        CMappingDlg dialog(m_catalogue, m_mappings[static_cast<size_t>(selected)], m_site);
        if (dialog.DoModal() != IDOK)
            return;
        // Written back only after OK; a cancelled dialog leaves the mapping and its row as they
        // were.
        m_mappings[static_cast<size_t>(selected)] = dialog.m_mapping;
        RefreshRow(selected);
        UpdateButtons();
    });
}

void COrderProcessorOptionsDlg::OnDelete() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        const int selected = GetSelectedMapping();
        if (selected < 0)
            return;
        if (MessageBoxA(GetSafeHwnd(), kRemoveQuestion, AfxGetAppName(), MB_YESNOCANCEL | MB_ICONQUESTION) !=
            IDYES)
            return;
        // Erasing moves the later mappings up by one, and DeleteItem does the same to the rows, so
        // both must use the same index.
        m_mappings.erase(m_mappings.begin() + selected);
        m_mappingList.DeleteItem(selected);
        const int count = static_cast<int>(m_mappings.size());
        // Selects the mapping that moved into the gap, or the new last one. Of three, deleting row
        // 0 selects row 0, deleting row 2 selects row 1; deleting a sole mapping gives -1, which
        // selects nothing.
        SelectRow(selected < count ? selected : count - 1);
        UpdateButtons();
    });
}

// Both indexes must be valid; the move handlers check that. The second is where the moved mapping
// ends up, so the selection follows it and a further click moves it on.
void COrderProcessorOptionsDlg::SwapMappings(int first, int second) {
    std::swap(m_mappings[static_cast<size_t>(first)], m_mappings[static_cast<size_t>(second)]);
    RefreshRow(first);
    RefreshRow(second);
    SelectRow(second);
    UpdateButtons();
}

void COrderProcessorOptionsDlg::OnMoveUp() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        const int selected = GetSelectedMapping();
        if (selected >= 1)
            SwapMappings(selected, selected - 1);
    });
}

void COrderProcessorOptionsDlg::OnMoveDown() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        const int selected = GetSelectedMapping();
        if (selected >= 0 && selected + 1 < static_cast<int>(m_mappings.size()))
            SwapMappings(selected, selected + 1);
    });
}

void COrderProcessorOptionsDlg::OnExport() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        CExportOptionsDlg dialog;
        if (dialog.DoModal() != IDOK)
            return;
        // The addresses as the fields show them now: what the user sees is what the file gets.
        UpdateData(TRUE);
        DeliveryOptions options;
        // Taken from the dialog's own copies, so edits not yet confirmed with OK are exported too.
        options.Mappings = m_mappings;
        options.Website = m_strWebsite;
        options.Website2 = m_strWebsite2;
        if (!WriteDeliveryOptionsFile(dialog.m_strFileName, options))
            MessageBoxA(GetSafeHwnd(), kExportFailedMessage, AfxGetAppName(), MB_OK | MB_ICONERROR);
    });
}

void COrderProcessorOptionsDlg::OnImport() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        CImportOptionsDlg dialog;
        if (dialog.DoModal() != IDOK)
            return;
        // Read into a local object, so that a bad file or any answer but Yes leaves the current
        // mappings and addresses untouched.
        DeliveryOptions options;
        switch (ReadDeliveryOptionsFile(dialog.m_strFileName, options)) {
        case DeliveryOptionsRead::NotAnOptionsFile:
            return;
        case DeliveryOptionsRead::Invalid:
            ShowAssistantMessage(kInvalidOptionsFileMessage);
            return;
        case DeliveryOptionsRead::Read:
            break;
        }
        if (MessageBoxA(GetSafeHwnd(), kOverwriteOptionsQuestion, AfxGetAppName(),
                        MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        // The imported mappings replace the list; they are not added to it.
        m_mappings = std::move(options.Mappings);
        m_strWebsite = options.Website;
        m_strWebsite2 = options.Website2;
        // Without this the fields would keep the old addresses, and the next UpdateData(TRUE)
        // would put those back over the imported ones.
        UpdateData(FALSE);
        FillList();
        SelectRow(0);
        UpdateButtons();
    });
}

void COrderProcessorOptionsDlg::OnOK() {
    RunReported(kOrderProcessorOptionsTitle, [&] {
        // Widths are stored only here, so closing the window any other way forgets them. They do
        // not wait for the settings' Save.
        for (int column = 0; column < COrderProcessorSettings::kColumnCount; ++column)
            COrderProcessorSettings::WriteColumnWidth(column, m_mappingList.GetColumnWidth(column));
        // The fields must be read while the window still exists, so this comes before the base
        // class closes it.
        UpdateData(TRUE);
        CResizableDialog::OnOK();
    });
}
