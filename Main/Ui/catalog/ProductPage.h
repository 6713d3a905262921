#pragma once
// CProductPage: the base of the product window's seven pages. A page loads its values in its
// constructor (defaults, then the product's row for the window's platform when there is one), so
// a page never shown still saves what it loaded; once shown, its controls hold the values.
#include "Common/Database/DBProductDetails.h"
#include "Common/Orders/OrderTotals.h"
#include "Platform/Ui/PropertyPageEx.h"

#include <memory>

class CDBAccess;
class CProductDefn;

class CProductPage : public CPropertyPageEx {
public:
    // lastPage: where the page writes its index when it comes to the front.
    CProductPage(long productId, long sellingPlatform, CDBAccess* database, UINT templateId, int* lastPage,
                 int pageIndex);
    ~CProductPage() override;

    // Opens the product's row for the platform; false when it cannot be opened or there is none.
    bool OpenRecord();
    void CloseRecord();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    long m_nProductID;
    long m_nSellingPlatform;
    std::unique_ptr<CDBProductDetails> m_pRecord;
    CDBAccess* m_pDB;
    bool m_bInitialised = false;
    // The row OpenRecord found: its nID and nSubID, -1 when none was found.
    long m_nFoundID = -1;
    long m_nFoundSubID = -1;
    int* m_pLastPage;
    int m_nPageIndex;

protected:
    // Takes the controls' values when the page has been shown.
    void ReadControls();
};
