/*
 * Passes the shipped marking on to a CRemoteProcess that lives for just the one call.
 */
#include "Main/mail/RemoteProcessService.h"

#include "Main/mail/RemoteProcess.h"

bool CRemoteProcessService::MarkOrdersShipped(CWendleOrdersDlg& window, CDBAccess& database,
                                              CString& orderIds) {
    CRemoteProcess process(window);
    return process.MarkOrdersShipped(database, orderIds);
}
