#pragma once
// The product details window's one entry point.
class CDBAccess;

// Shows the product window for a product id (-1: a new product) on one selling platform; with
// no database it opens its own. True when the user closed it with OK (and, when asked, agreed to
// copy the changes back). bSaveAsCopy saves the shown product as a new one.
// Stand-in until the product window lands: it shows nothing and gives false.
bool ShowProductDetails(long nProductId, int nSellingPlatform, CDBAccess* pDatabase,
                        bool bAskCopyBack, bool bSaveAsCopy);
