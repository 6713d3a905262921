#pragma once
// The shipped marking as the orders object reaches it.
#include "Main/orders/OrderServices.h"

class CRemoteProcessService : public COrderMarketplaceService {
public:
    bool MarkOrdersShipped(CWendleOrdersDlg& window, CDBAccess& database, CString& orderIds) override;
};
