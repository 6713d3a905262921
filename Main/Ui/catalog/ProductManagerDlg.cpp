#include "Main/Ui/catalog/ProductManagerDlg.h"

CProductManagerDlg::CProductManagerDlg(CDBProductDetails* pProducts, CDBAccess* pDatabase,
                                       bool bManagerMode, CWnd* parent)
    : CDialog(0U, parent), m_pProducts(pProducts), m_pDatabase(pDatabase),
      m_bManagerMode(bManagerMode) {}

INT_PTR CProductManagerDlg::DoModal() { return IDCANCEL; }
