#include "Main/import/NativeRefunds.h"

#include "Main/import/NativeImport.h"

long CNativeRefunds::CreateRefundOrder(long refundedSeq, double amount, const CString& lineTitle,
                                       const CString& itemText, const CString& prefix, bool shipped) {
    long newProducts = 0;
    // No product is made and no stock moves: the refund's line stands for money only.
    CNativeImport importer(false, CString(), 0, 0, CString(), false, false, CString(), CString(), false,
                           false, 0.0, false, nullptr, &newProducts, false, CString(), false, false, nullptr);
    return importer.CreateRefundOrder(refundedSeq, amount, lineTitle, itemText, prefix, shipped);
}

void InstallOrderRefunds() {
    static CNativeRefunds refunds;
    SetOrderRefundService(&refunds);
}
