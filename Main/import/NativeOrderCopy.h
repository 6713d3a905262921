#pragma once
// The orders object's way to copy orders into another site: a native importer on the target's
// connection in its copy mode, with the source's connection as its source. No product is made and
// no stock moves: the orders took their stock where they were sold.
#include "Main/orders/OrderServices.h"

class CNativeOrderCopy : public COrderCopyService {
public:
    bool CopyOrders(CDBAccess& source, CDBAccess& target, const CString& orderIds, Existing existing,
                    const CString& move, CString& copiedIds) override;
};

// Installs one process-wide CNativeOrderCopy as the orders object's copy service.
void InstallOrderCopy();
