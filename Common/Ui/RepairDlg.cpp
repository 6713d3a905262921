/*
 * Runs the compaction of the order database and shows its figures, with or without a window. With
 * a window, the buttons start the work, the lines go to the list bound in OnInitDialog, and
 * ShowStatistics refreshes the fields through the data exchange. CompactOrderDatabaseAtStart
 * builds the object but never opens it, so CompactAndRepair finds no window handle and leaves out
 * the list and the refresh.
 */
#include "Common/Ui/RepairDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Sites/CompactRepair.h"
#include "Common/Ui/DatabaseVersionDlg.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/SitesDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WaitCursor.h"

#include <cstdlib>

namespace {
constexpr const char* kRepairTitle = "Compact and Repair Error";
} // namespace

CRepairDlg::CRepairDlg(bool startUp, CWnd* parent)
    : CDialog(SitesDialogTemplate(IDD_REPAIR), parent), m_bStartUp(startUp) {
    // A start-up run shows no level, so it does not read the stored one.
    if (!startUp)
        m_strLevel.Format("%ld", GetStoredOrderDatabaseLevel());
    On(BN_CLICKED, IDC_REPAIR_COMPACT, [this] { CompactAndRepair(); });
    On(BN_CLICKED, IDC_REPAIR_LEVEL, [this] { OnSetDatabaseVersion(); });
}

void CRepairDlg::DoDataExchange(CDataExchange* pDX) {
    RunReported(kRepairTitle, [&] {
        SetErrorStep(-2);
        DDX_Control(pDX, IDC_REPAIR_LOG, m_lbProgress);
        DDX_Text(pDX, IDC_REPAIR_CUSTOMERS, m_strCustomers);
        DDX_Text(pDX, IDC_REPAIR_SIZE, m_strSize);
        DDX_Text(pDX, IDC_REPAIR_ORDERS, m_strOrders);
        DDX_Text(pDX, IDC_REPAIR_PRODUCTS, m_strProducts);
        DDX_Text(pDX, IDC_REPAIR_LEVEL, m_strLevel);
    });
}

BOOL CRepairDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The base call has to come first: as in MFC, it runs the data exchange that binds
    // m_lbProgress to its control.
    m_runList.Attach(m_lbProgress);
    ShowStatistics();
    return TRUE;
}

void CRepairDlg::ShowStatistics() {
    OrderDatabaseStatistics statistics;
    // If the figures cannot be read, the fields keep their earlier values.
    if (!ReadOrderDatabaseStatistics(statistics))
        return;
    m_strCustomers = statistics.strCustomers;
    m_strSize = statistics.strSize;
    m_strOrders = statistics.strOrders;
    m_strProducts = statistics.strProducts;
    UpdateData(FALSE);
}

bool CRepairDlg::CompactAndRepair() {
    CWaitCursor wait;
    const bool windowShown = GetSafeHwnd() != nullptr;
    // A null list stands for a run without a window, whose list box was never bound to a control.
    const bool ok = CompactAndRepairOrderDatabase(windowShown ? &m_runList : nullptr, m_bStartUp);
    // The size the window shows is the file's before the run otherwise.
    if (windowShown)
        ShowStatistics();
    return ok;
}

void CRepairDlg::OnSetDatabaseVersion() {
    RunReported(kRepairTitle, [&] {
        SetErrorStep(-3);
        CDatabaseVersionDlg version(this);
        // atoi turns "12" into 12, and text without a leading number into 0.
        version.m_nVersion = std::atoi(m_strLevel);
        if (version.DoModal() != IDOK)
            return;
        // Only a stored level is worth a restart.
        if (!SetStoredOrderDatabaseLevel(version.m_nVersion))
            return;
        // Read back from the store, so the field shows what was really kept and not what was
        // typed.
        m_strLevel.Format("%ld", GetStoredOrderDatabaseLevel());
        UpdateData(FALSE);
        ShowAssistantMessage(kRestartForLevelMessage);
    });
}

bool CompactOrderDatabaseAtStart() {
    CRepairDlg repair(true, nullptr);
    return repair.CompactAndRepair();
}
