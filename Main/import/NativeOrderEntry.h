#pragma once
// The orders object's way to write an order typed in by hand: a native importer with the default
// import currency and no import type's settings, AddOrderFromFields in one transaction.
#include "Main/orders/OrderServices.h"

class CNativeOrderEntry : public COrderEntryService {
public:
    long AddOrder(const AddedOrderValues& values, const CString& importCurrency, const CString& siteName,
                  CString& outOfStock) override;
};

// Installs one process-wide CNativeOrderEntry as the orders object's order entry service.
void InstallOrderEntry();
