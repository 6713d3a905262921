#include "Main/Ui/catalog/ProductDetailsDlg.h"

bool ShowProductDetails(long /*nProductId*/, int /*nSellingPlatform*/, CDBAccess* /*pDatabase*/,
                        bool /*bAskCopyBack*/, bool /*bSaveAsCopy*/) {
    return false;
}
