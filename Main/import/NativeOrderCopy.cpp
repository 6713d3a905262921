/*
 * Copies orders between two databases by setting up a CNativeImport on the target and running its
 * import with the source attached.
 */
#include "Main/import/NativeOrderCopy.h"

#include "Main/import/NativeImport.h"

bool CNativeOrderCopy::CopyOrders(CDBAccess& source, CDBAccess& target, const CString& orderIds,
                                  Existing existing, const CString& move, CString& copiedIds) {
    copiedIds.Empty();
    // "!" alone would copy every order of the source.
    if (orderIds.IsEmpty())
        return true;
    long newProducts = 0;
    CNativeImport importer(false, CString(), 0, 0, CString(), false, false, CString(), "!" + orderIds, false,
                           existing == Existing::Overwrite, 0.0, false, nullptr, &newProducts, false,
                           CString(), false, false, &target);
    // These members must be set before Import runs. AddNew and Overwrite exclude each other; any
    // other choice leaves both off.
    importer.SourceDatabase = &source;
    importer.CopyAsNewOrders = existing == Existing::AddNew;
    importer.CopyMoveName = move;
    long count = 0;
    const bool result = importer.Import(count);
    copiedIds = importer.CopiedOrderIds;
    return result;
}

// The copy is static so that the pointer handed over stays valid after this returns.
void InstallOrderCopy() {
    static CNativeOrderCopy copy;
    SetOrderCopyService(&copy);
}
