/*
 * Sends one templated e-mail for an order in a fixed sequence: service check, optional memo save,
 * mail run with the log silenced, memo reload.
 */
#include "Main/orders/OrderCustomerMail.h"

#include "Common/Settings/LogFile.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/MessageBox.h"

bool COrderCustomerMail::Send(CWendleOrdersDlg& window, long orderSeq, int templateIndex, bool memoChanged,
                              const std::function<bool()>& saveMemo,
                              const std::function<void(bool saved)>& reloadMemo) {
    COrderMailService* mail = RequireOrderService(GetOrderMailService(), "E-mailing the customer");
    if (!mail)
        return false;
    bool saved = false;
    if (memoChanged && mail->TemplateNotesMemo(templateIndex) &&
        MessageBoxA(nullptr, kMemoQuestion, "", MB_YESNO | MB_ICONQUESTION) == IDYES && saveMemo)
        saved = saveMemo();
    // The mail's failures become lines of the run, not boxes.
    CLogFile::ScopedSilent silent(g_Log);
    CString id;
    id.Format("%ld", orderSeq);
    mail->EmailOrders(window, id, templateIndex);
    if (reloadMemo)
        reloadMemo(saved);
    // True means the run was handed to the mail service, not that a mail went out; the log stays
    // silent through reloadMemo too.
    return true;
}
