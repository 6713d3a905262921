/*
 * Takes an order page from read only to editable and guards its writes. OnSetActive sets the
 * controls from the order-taken flag, which the pages of one sheet can share by pointer. The
 * change button asks the lock for the order, sets that flag and runs the activation again, so the
 * controls unlock and the data is read afresh. A write passed to SaveWhileHeld goes ahead only
 * under the lock, and a refusal clears m_bSaved, which OnApply returns.
 */
#include "Main/Ui/orders/OrderDetailsPage.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/orders/OrderDetailsSheet.h"
#include "Main/Ui/orders/OrderInUseDlg.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/EditReadOnly.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kFrameTitle("Fennick Order Details Error");
} // namespace

COrderDetailsPage::COrderDetailsPage(UINT templateId, int pageIndex, const OrderPageContext& context)
    : CPropertyPageEx(OrdersDialogTemplate(templateId)),
      m_OrderLock(context.sDataFolder, context.sSiteName, context.nOrderSeq), m_nOrderSeq(context.nOrderSeq),
      m_sOrderCondition(context.sOrderCondition), m_sDataFolder(context.sDataFolder),
      m_sSiteName(context.sSiteName), m_bAllowTakeOver(context.bAllowTakeOver),
      m_bEditFeature(context.bEditFeature), m_bRefund(context.bRefund), m_bWizard(context.bWizard),
      m_pMessageFile(context.pMessageFile), m_pbOrderTaken(context.pbOrderTaken), m_nPageIndex(pageIndex) {
    // IsOrderTaken dereferences this pointer without a check, so it must point at a flag from here
    // on.
    if (!m_pbOrderTaken)
        m_pbOrderTaken = &m_bOwnTakenFlag;
    On(BN_CLICKED, IDC_ORDER_DETAILS_CHANGE, [this] { OnChangeOrder(); });
}

// The base call's own result is dropped: what counts is m_bSaved, which the page's OnOK has set by
// then.
BOOL COrderDetailsPage::OnApply() {
    CPropertyPageEx::OnApply();
    return m_bSaved;
}

// Runs each time the page comes to the front and again from OnOrderTaken. A page without a sheet
// returns before OnPageActive.
BOOL COrderDetailsPage::OnSetActive() {
    CPropertyPageEx::OnSetActive();
    if (!m_pSheet)
        return TRUE;
    RunReported(kFrameTitle, [&] {
        if (auto* sheet = dynamic_cast<COrderDetailsSheet*>(m_pSheet))
            sheet->SetStartPage(m_nPageIndex);
        for (int id : LockedTextIds())
            SetTextReadOnly(id, !IsEditable());
        // Once the order is taken the button has nothing left to do, so it is enabled only before
        // that and only with the page's feature.
        if (CWnd* change = GetDlgItem(IDC_ORDER_DETAILS_CHANGE))
            change->EnableWindow(m_bEditFeature && !IsOrderTaken());
        // Editing starts from the order as stored, not as it was when the sheet opened.
        if (IsOrderTaken() && m_bEditFeature && !m_bLoaded) {
            // Set before the read, so an activation that arrives during it does not start a second
            // one.
            m_bLoaded = true;
            ReloadPageData();
        }
    });
    OnPageActive();
    return TRUE;
}

void COrderDetailsPage::OnChangeOrder() {
    RunReported(kFrameTitle, [&] {
        // A busy or full lock file still lets the user edit: the save check decides later.
        if (m_OrderLock.Take() != CLockFile::kSyncKeyHeld) {
            *m_pbOrderTaken = true;
            OnOrderTaken(false);
            return;
        }
        ShowAssistantMessage(m_bAllowTakeOver ? kOrderInUseTakeOverHint : kOrderInUseHint);
        const CString holder = m_OrderLock.GetHolderName();
        COrderInUseDlg dialog(holder, this, m_bAllowTakeOver);
        if (dialog.DoModal() != IDOK)
            return;
        // In message-only mode the tick is hidden and OK itself means send, so the tick counts
        // only where a take-over is allowed.
        if ((dialog.m_bSendMessage || !m_bAllowTakeOver) && m_pMessageFile)
            m_OrderLock.SendMessage(*m_pMessageFile, holder, dialog.m_sMessage);
        if (dialog.m_bLockOrderNow && m_bAllowTakeOver) {
            m_OrderLock.TakeOver(holder);
            *m_pbOrderTaken = true;
            OnOrderTaken(true);
        }
    });
}

// The flag is already set here, so running the activation again unlocks the texts, disables the
// change button and reloads the data.
void COrderDetailsPage::OnOrderTaken(bool) {
    OnSetActive();
}

bool COrderDetailsPage::SaveWhileHeld(const std::function<void()>& write) {
    // The wizard's order is new: no other PC can hold it.
    if (m_bWizard) {
        write();
        return true;
    }
    // The lock runs the write itself, so the check and the write cannot be split by another PC.
    // Any result but Written ends in the message below.
    if (m_OrderLock.WriteWhileHeld(write) == COrderEditLock::SaveCheck::Written)
        return true;
    MessageBoxA(GetSafeHwnd(), kOrderChangedElsewhere, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
    m_bSaved = false;
    return false;
}

void COrderDetailsPage::SetSheetTitle(const CString& salesNum) {
    if (!m_pSheet)
        return;
    CString title;
    title.Format("%s : %s", m_bRefund ? "Refund" : "Order", salesNum);
    m_pSheet->SetTitle(title);
}

void COrderDetailsPage::SetTextReadOnly(int id, bool readOnly) {
    if (CWnd* control = GetDlgItem(id))
        SetEditReadOnly(control->GetWidget(), readOnly);
}
