#include "Common/Ui/CommandLineFiltersDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

#include <vector>

namespace {
constexpr const char* kTitle = "Details memo Error";
constexpr int kTemplate = 5002;
constexpr int kFirstName = 1028;
constexpr int kFirstFilter = 1038;
constexpr int kFirstAssign = 1048;
constexpr int kCurrentFilter = 1190;
} // namespace

CCommandLineFiltersDlg::CCommandLineFiltersDlg(CWnd* parent)
    : CResizableDialog(CommonDialogTemplate(kTemplate), parent, true) {
    // The row is the id of the control that sent the notification minus the first id of its column.
    for (int row = 0; row < kFilterCount; ++row) {
        On(BN_CLICKED, kFirstAssign + row,
           [this](const CNotify& notify) { OnAssign(notify.id - kFirstAssign); });
        On(EN_SETFOCUS, kFirstFilter + row,
           [this](const CNotify& notify) { OnFilterClicked(notify.id - kFirstFilter); });
    }
}

void CCommandLineFiltersDlg::DoDataExchange(CDataExchange* pDX) {
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        for (int row = 0; row < kFilterCount; ++row) {
            DDX_Text(pDX, kFirstName + row, m_strNames[row]);
            DDX_Text(pDX, kFirstFilter + row, m_strFilters[row]);
        }
        DDX_Text(pDX, kCurrentFilter, m_strCurrentFilter);
    });
}

BOOL CCommandLineFiltersDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        std::vector<ResizeAnchor> anchors;
        for (int row = 0; row < kFilterCount; ++row) {
            anchors.push_back({static_cast<UINT>(kFirstFilter + row), ANCHOR_WIDEN});
            anchors.push_back({static_cast<UINT>(kFirstAssign + row), ANCHOR_RIGHT});
        }
        anchors.push_back({kCurrentFilter, ANCHOR_WIDEN | ANCHOR_DOWN});
        anchors.push_back({IDOK, ANCHOR_RIGHT | ANCHOR_DOWN});
        anchors.push_back({IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN});
        InitLayout(anchors.data(), static_cast<UINT>(anchors.size()));
    });
    return TRUE;
}

void CCommandLineFiltersDlg::OnAssign(int row) {
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        UpdateData(TRUE);
        m_strFilters[row] = m_strCurrentFilter;
        UpdateData(FALSE);
    });
}

void CCommandLineFiltersDlg::OnFilterClicked(int row) {
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        UpdateData(TRUE);
        m_strCurrentFilter = m_strFilters[row];
        UpdateData(FALSE);
    });
}
