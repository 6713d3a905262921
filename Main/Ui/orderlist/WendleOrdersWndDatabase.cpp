// The order-list window's upkeep of the site's order database: the compact-and-repair window, and
// the restore of the database from a backup.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Database/SiteSession.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Sites/CompactRepair.h"
#include "Common/Ui/RepairDlg.h"
#include "Common/Ui/RestoreDlg.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/WaitCursor.h"
#include "Platform/Win/MessageBox.h"

namespace {
constexpr char kDatabaseUpkeepTitle[] = "Fennick Order Processing Error";
constexpr char kDatabaseUpkeepCaption[] = "Fennick Order Processing";
} // namespace

void CWendleOrdersWnd::OnCompactDatabase() {
    RunReported(kDatabaseUpkeepTitle, [&] {
        CRepairDlg repair(false, this);
        repair.DoModal();
    });
}

void CWendleOrdersWnd::OnRestoreDatabase() {
    RunReported(kDatabaseUpkeepTitle, [&] {
        const CSiteSession site = CSiteSession::Current();
        CString folder, separator;
        SplitPath(site.GetDatabasePath(), folder, separator);
        COrderBackupSettings backup = m_orders.GetBackupSettings();
        CRestoreDlg restore(folder, this);
        restore.m_strPath = backup.sDatabaseToRestoreFrom;
        if (restore.DoModal() != IDOK)
            return;
        backup.sDatabaseToRestoreFrom = restore.m_strPath;
        m_orders.SetBackupSettings(backup);

        CString question;
        question.Format("The orders of the site [%s] will be replaced by those in\n%s\n\nThe database they "
                        "replace is kept in the site's folder. Do you want to restore the database?",
                        site.GetSite(), restore.m_strPath);
        if (MessageBoxA(GetSafeHwnd(), question, kDatabaseUpkeepCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;

        CString reason;
        bool restored = false;
        {
            // Every connection of the window is closed between its actions, so the file is free
            // unless another program has it open, which the restore refuses.
            CWaitCursor wait;
            restored = RestoreOrderDatabase(site, restore.m_strPath, reason);
        }
        if (!restored) {
            MessageBoxA(GetSafeHwnd(), "The database was not restored.\n\n" + reason, kDatabaseUpkeepCaption,
                        MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // The colours are the restored database's too.
        m_orders.LoadColourList();
        RefillList();
        MessageBoxA(GetSafeHwnd(), "The database has been restored from " + restore.m_strPath,
                    kDatabaseUpkeepCaption, MB_OK | MB_ICONINFORMATION);
    });
}
