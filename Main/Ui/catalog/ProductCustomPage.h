#pragma once
// CProductCustomPage: the twenty custom values of the platform row, each under a name the
// installation keeps ("CustomName0" to 19 under "\ProductDetails"); every save writes the names.
#include "Main/Ui/catalog/ProductPage.h"

class CProductCustomPage : public CProductPage {
public:
    static constexpr int kValueCount = 20;

    CProductCustomPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                       int pageIndex);

    void SaveToDefinition(CProductDefn& definition);

    CString m_strValue[kValueCount];
    CString m_strName[kValueCount];

    // The value's name button: the name through the property name window.
    virtual void OnNameClicked(int value);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
};
