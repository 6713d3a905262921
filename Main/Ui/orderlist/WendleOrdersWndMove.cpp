// Moving orders to another site: the move command (button 1020 and the Orders menu), the automatic
// move's settings, and its check at each list refill. The orders object's COrderMove does the
// moving; a move that a stopped program left half-done is finished before anything else.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseUpgrade.h"
#include "Common/Database/SiteSession.h"
#include "Common/Files/PartFile.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/Ui/orders/MoveOrdersDlg.h"
#include "Main/orders/MoveOrderChoices.h"
#include "Main/orders/OrderListDelete.h"
#include "Main/orders/OrderMove.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Ui/WaitCursor.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <filesystem>

namespace {

constexpr char kMoveWindowTitle[] = "Fennick Order Processing Error";
// How long the automatic move's result stays in the info bar, in timer ticks.
constexpr long kAutoMoveInfoTicks = 10;

} // namespace

COrderMove CWendleOrdersWnd::MakeOrderMove(CDBAccess& source) const {
    const CString dataFolder = GetDataFolder(&m_orders, false);
    auto open = [dataFolder](const CString& site) -> std::unique_ptr<CDBAccess> {
        CSiteSession session = MakeSiteSession(site, dataFolder);
        if (!IsSafeSiteName(site) || !session.EnsureSiteDSN())
            return nullptr;
        {
            // The copy writes every column the source has, and records itself in the target.
            CSiteSession::ScopedCurrent current(session);
            UpgradeOrderDatabase();
        }
        return std::make_unique<CDBAccess>(session);
    };
    return COrderMove(source, m_orders.SiteName(), SiteFolder(), open);
}

CString CWendleOrdersWnd::SiteFolder() const {
    // The journal of a move lives beside the site's database, where every PC working on it looks.
    return FolderOfFile(CSiteSession::Current().GetDatabasePath());
}

void CWendleOrdersWnd::OnMoveOrders() {
    RunReported(kMoveWindowTitle, [&] {
        TakeDialogData();
        long ticked = 0;
        for (int row = 0; row < GetRowCount(); ++row)
            ticked += IsRowTicked(row) ? 1 : 0;
        COrderMoveSettings settings = m_orders.GetMoveSettings();
        CMoveOrdersDlg dialog(ticked, GetDataFolder(&m_orders, true), m_orders.SiteName(), this);
        dialog.m_pSourceList = &m_OrderList;
        dialog.m_nSelection = settings.bMoveAllOrdersSelection ? 1 : 0;
        dialog.m_bOverwrite = settings.bMoveOverwriteOrders;
        dialog.m_sTargetSite = settings.sMoveAllOrdersTo;
        if (dialog.DoModal() != IDOK)
            return;
        settings.bMoveAllOrdersSelection = dialog.m_nSelection == 1;
        settings.bMoveOverwriteOrders = dialog.m_bOverwrite;
        settings.sMoveAllOrdersTo = dialog.m_sTargetSite;
        m_orders.SetMoveSettings(settings);

        CString ids;
        m_orders.GetSelectedOrderIds(&ids, dialog.m_nSelection == 0, false);
        const std::vector<long> orders = COrderListDelete::ParseOrderIds(ids);
        if (orders.empty())
            return;
        CWaitCursor wait;
        CDBAccess source;
        if (!source.IsOpen())
            return;
        COrderMove::Result result;
        MakeOrderMove(source).Move(dialog.m_sTargetSite, orders, dialog.m_bOverwrite, result);
        m_orders.RefreshOrderList(false, false, &source);
        m_orders.NotifyOrdersChanged();
        if (!result.strMessage.IsEmpty())
            MessageBoxA(GetSafeHwnd(), result.strMessage, AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
    });
}

void CWendleOrdersWnd::OnAutoMoveOrders() {
    RunReported(kMoveWindowTitle, [&] {
        COrderBackupSettings settings = m_orders.GetBackupSettings();
        CMoveAutoOrdersDlg dialog(GetDataFolder(&m_orders, true), m_orders.SiteName(), this);
        dialog.m_sTargetSite = settings.sAutoArchiveTo;
        dialog.m_nAgeCode = settings.nAutoArchiveDate;
        dialog.m_bOn = settings.bAutoArchiveOn;
        dialog.m_bOverwrite = settings.bAutoArchiveOverWrite;
        dialog.m_bDontAsk = settings.bAutoArchiveNoAsk;
        dialog.m_nDays = settings.nAutoArchiveDaysCheck;
        if (dialog.DoModal() != IDOK)
            return;
        settings.sAutoArchiveTo = dialog.m_sTargetSite;
        settings.nAutoArchiveDate = dialog.m_nAgeCode;
        settings.bAutoArchiveOn = dialog.m_bOn;
        settings.bAutoArchiveOverWrite = dialog.m_bOverwrite;
        settings.bAutoArchiveNoAsk = dialog.m_bDontAsk;
        settings.nAutoArchiveDaysCheck = dialog.m_nDays;
        m_orders.SaveAutoMoveSettings(settings);
    });
}

void CWendleOrdersWnd::RunAutoMoveCheck() {
    RunReported(kMoveWindowTitle, [&] {
        const COrderBackupSettings& settings = m_orders.GetBackupSettings();
        CRegistryKey registry;
        const CString siteKey = "\\" + m_orders.SiteName();
        const CTime now = CTime::GetCurrentTime();
        // Without a target there is nothing to ask about.
        const bool due = settings.bAutoArchiveOn && !settings.sAutoArchiveTo.IsEmpty() &&
                         COrderMove::IsCheckDue(
                             registry.ReadString(RegKeyOrderProcessing, siteKey, kAutoMoveCheckStamp, ""),
                             settings.nAutoArchiveDaysCheck, now);
        const CString journal = COrderMove::JournalPath(SiteFolder());
        // A journal's writer killed before its rename leaves its part behind.
        RemoveStalePartsOf(journal);
        const bool pending = std::filesystem::exists(journal.GetString());
        // Most refills: no connection opened.
        if (!due && !pending)
            return;
        CDBAccess source;
        if (!source.IsOpen())
            return;
        COrderMove move = MakeOrderMove(source);
        COrderMove::Result finished;
        // Said in the info bar, not a box: a target that stays out of reach would ask at every refill.
        // No automatic move starts while one waits to be finished.
        if (!move.CompletePending(finished)) {
            SetInfoBarText(finished.strMessage, kAutoMoveInfoTicks);
            return;
        }
        // A journal set aside is told once, in a box: the orders it names wait for the user.
        if (finished.bJournalSetAside)
            MessageBoxA(GetSafeHwnd(), finished.strMessage, AfxGetAppName(), MB_OK | MB_ICONWARNING);
        else if (!finished.strMessage.IsEmpty())
            SetInfoBarText(finished.strMessage, kAutoMoveInfoTicks);
        if (!due)
            return;
        // Stamped whatever the answer: a No is not asked again until the next check.
        registry.WriteString(RegKeyOrderProcessing, siteKey, kAutoMoveCheckStamp, FormatTimeStamp(now));
        const std::vector<long> old =
            COrderMove::OrdersOlderThan(source, settings.nAutoArchiveDate, COleDateTime::GetCurrentTime());
        if (old.empty())
            return;
        if (!settings.bAutoArchiveNoAsk) {
            CString question;
            question.Format("%ld orders are older than %s. Do you want to move them to %s?",
                            static_cast<long>(old.size()), MoveAgeText(settings.nAutoArchiveDate).GetString(),
                            settings.sAutoArchiveTo.GetString());
            // No is the default: a run that answers for itself moves nothing.
            if (MessageBoxA(GetSafeHwnd(), question, AfxGetAppName(),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return;
        }
        CWaitCursor wait;
        COrderMove::Result result;
        const bool moved = move.Move(settings.sAutoArchiveTo, old, settings.bAutoArchiveOverWrite, result);
        if (!moved)
            MessageBoxA(GetSafeHwnd(), result.strMessage, AfxGetAppName(), MB_OK | MB_ICONWARNING);
        else
            SetInfoBarText(result.strMessage, kAutoMoveInfoTicks);
        m_orders.NotifyOrdersChanged();
    });
}
