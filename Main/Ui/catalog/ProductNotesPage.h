/*
 * Keeps the notes text as a member, so SaveToDefinition can hand it over whether or not the page's
 * window was ever created.
 */
#pragma once
// CProductNotesPage: the product's free notes.
#include "Main/Ui/catalog/ProductPage.h"

class CProductNotesPage : public CProductPage {
public:
    CProductNotesPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                      int pageIndex);

    void SaveToDefinition(CProductDefn& definition);

    CString m_strNotes;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
};
