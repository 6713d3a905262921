/*
 * Edits the rows of names and filters beside one current filter text. UpdateData copies the whole
 * set between members and controls through DoDataExchange, and both row handlers change one member
 * between two such copies. Assigning puts the current text into a row; entering a row's filter
 * field does the reverse.
 */
#include "Common/Ui/CommandLineFiltersDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

#include <vector>

namespace {
constexpr const char* kCommandLineFiltersTitle = "Details memo Error";
// A row is found by its offset from a column's first id.
static_assert(IDC_FILTER_NAME10 - IDC_FILTER_NAME1 == CCommandLineFiltersDlg::kFilterCount - 1);
// 1047 - 1038 = 9, one less than the ten rows. Only the ends are compared, so the ids between them
// must be kept consecutive by hand.
static_assert(IDC_FILTER10 - IDC_FILTER1 == CCommandLineFiltersDlg::kFilterCount - 1);
static_assert(IDC_FILTER_ASSIGN10 - IDC_FILTER_ASSIGN1 == CCommandLineFiltersDlg::kFilterCount - 1);
} // namespace

CCommandLineFiltersDlg::CCommandLineFiltersDlg(CWnd* parent)
    : CResizableDialog(CommonDialogTemplate(IDD_COMMAND_LINE_FILTERS), parent, true) {
    // The handlers work out their row from the notification's id: button 1050 gives 1050 - 1048 =
    // 2, the third row.
    for (int row = 0; row < kFilterCount; ++row) {
        On(BN_CLICKED, IDC_FILTER_ASSIGN1 + row,
           [this](const CNotify& notify) { OnAssign(notify.id - IDC_FILTER_ASSIGN1); });
        On(EN_SETFOCUS, IDC_FILTER1 + row,
           [this](const CNotify& notify) { OnFilterClicked(notify.id - IDC_FILTER1); });
    }
}

void CCommandLineFiltersDlg::DoDataExchange(CDataExchange* pDX) {
    RunReported(kCommandLineFiltersTitle, [&] {
        SetErrorStep(-1);
        for (int row = 0; row < kFilterCount; ++row) {
            DDX_Text(pDX, IDC_FILTER_NAME1 + row, m_strNames[row]);
            DDX_Text(pDX, IDC_FILTER1 + row, m_strFilters[row]);
        }
        DDX_Text(pDX, IDC_CURRENT_FILTER, m_strCurrentFilter);
    });
}

BOOL CCommandLineFiltersDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kCommandLineFiltersTitle, [&] {
        SetErrorStep(-1);
        std::vector<ResizeAnchor> anchors;
        for (int row = 0; row < kFilterCount; ++row) {
            anchors.push_back({static_cast<UINT>(IDC_FILTER1 + row), ANCHOR_WIDEN});
            anchors.push_back({static_cast<UINT>(IDC_FILTER_ASSIGN1 + row), ANCHOR_RIGHT});
        }
        anchors.push_back({IDC_CURRENT_FILTER, ANCHOR_WIDEN | ANCHOR_DOWN});
        anchors.push_back({IDOK, ANCHOR_RIGHT | ANCHOR_DOWN});
        anchors.push_back({IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN});
        InitLayout(anchors.data(), static_cast<UINT>(anchors.size()));
    });
    return TRUE;
}

void CCommandLineFiltersDlg::OnAssign(int row) {
    RunReported(kCommandLineFiltersTitle, [&] {
        SetErrorStep(-1);
        // Fetches what was typed first; otherwise UpdateData(FALSE) would write old members over
        // unsaved edits in the other fields.
        UpdateData(TRUE);
        m_strFilters[row] = m_strCurrentFilter;
        UpdateData(FALSE);
    });
}

// Runs on focus, so moving into the field with the Tab key also replaces the current filter text.
void CCommandLineFiltersDlg::OnFilterClicked(int row) {
    RunReported(kCommandLineFiltersTitle, [&] {
        SetErrorStep(-1);
        UpdateData(TRUE);
        m_strCurrentFilter = m_strFilters[row];
        UpdateData(FALSE);
    });
}
