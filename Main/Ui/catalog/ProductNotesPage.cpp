/*
 * Loads a product's notes once, in the constructor, into a string that then stands apart from the
 * recordset. Data exchange moves that string to and from the edit control, and saving copies it
 * into the definition.
 */
#include "Main/Ui/catalog/ProductNotesPage.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/catalog/ProductDefn.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kProductNotesPageTitle("Product Notes");
}

CProductNotesPage::CProductNotesPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                                     int pageIndex)
    : CProductPage(productId, sellingPlatform, database, IDD_PRODUCT_NOTES_PAGE, lastPage, pageIndex) {
    RunReported(kProductNotesPageTitle, [&] {
        SetErrorStep(-1);
        // Without a row for this product and platform the notes stay empty.
        if (OpenRecord())
            m_strNotes = m_pRecord->m_sNotes;
        CloseRecord();
    });
}

void CProductNotesPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PRODNOTES_NOTES, m_strNotes);
}

BOOL CProductNotesPage::OnInitDialog() {
    return CProductPage::OnInitDialog();
}

BOOL CProductNotesPage::OnSetActive() {
    return CProductPage::OnSetActive();
}

void CProductNotesPage::SaveToDefinition(CProductDefn& definition) {
    RunReported(kProductNotesPageTitle, [&] {
        SetErrorStep(-2);
        // Must come before the copy, or edits still in the control would be lost.
        ReadControls();
        definition.Field(18) = m_strNotes;
    });
}
