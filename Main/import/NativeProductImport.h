#pragma once
// Products from a comma-separated file in the system's standard product layout, each row saved
// through the product definitions.
#include "Main/import/ProductImport.h"

class CNativeProductImport : public CProductImport {
public:
    CNativeProductImport(const CString& fileName, int importMode, bool saveFlag);

    long Import(CString& productIds, CDBAccess* database = nullptr) override;
};
