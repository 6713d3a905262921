#pragma once
// The orders object's way to make a refund order: a native importer with the default import
// currency and no import type's settings, CreateRefundOrder in one transaction.
#include "Main/orders/OrderServices.h"

class CNativeRefunds : public COrderRefundService {
public:
    long CreateRefundOrder(long refundedSeq, double amount, const CString& lineTitle, const CString& itemText,
                           const CString& prefix, bool shipped) override;
};

// Installs one process-wide CNativeRefunds as the orders object's refund service.
void InstallOrderRefunds();
