#pragma once
// CProductManagerDlg: the product manager window over a caller's open product recordset. In
// selection mode OK leaves the caller's recordset on the picked product.
// Stand-in until the manager window lands: it closes at once with Cancel.
#include "Platform/Ui/Dialog.h"

class CDBAccess;
class CDBProductDetails;

class CProductManagerDlg : public CDialog {
public:
    CProductManagerDlg(CDBProductDetails* pProducts, CDBAccess* pDatabase, bool bManagerMode,
                       CWnd* parent = nullptr);

    INT_PTR DoModal() override;

private:
    CDBProductDetails* m_pProducts;
    CDBAccess* m_pDatabase;
    bool m_bManagerMode;
};
