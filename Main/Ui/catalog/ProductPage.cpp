/*
 * Gives the product pages their shared record lookup and window state. A derived constructor calls
 * OpenRecord, copies what it needs from m_pRecord and calls CloseRecord. Later OnInitDialog marks
 * the controls as usable, and ReadControls relies on that mark when the page is saved.
 */
#include "Main/Ui/catalog/ProductPage.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"

namespace {
const ErrorTitle kProductPageTitle("Product Display Main");
}

CProductPage::CProductPage(long productId, long sellingPlatform, CDBAccess* database, UINT templateId,
                           int* lastPage, int pageIndex)
    : CPropertyPageEx(CatalogDialogTemplate(templateId)), m_nProductID(productId),
      m_nSellingPlatform(sellingPlatform), m_pDB(database), m_pLastPage(lastPage), m_nPageIndex(pageIndex) {}

CProductPage::~CProductPage() {
    CloseRecord();
}

bool CProductPage::OpenRecord() {
    bool found = false;
    RunReported(kProductPageTitle, [&] {
        SetErrorStep(-1);
        // Drops a record left from an earlier call, so OpenRecord can be repeated.
        CloseRecord();
        m_pRecord = std::make_unique<CDBProductDetails>(m_pDB ? &m_pDB->GetDatabase() : nullptr);
        m_pRecord->m_strFilter.Format("TProductMain.nID = %ld AND nSellingPlatform = %ld", m_nProductID,
                                      m_nSellingPlatform);
        // The return leaves only the lambda; found is still false, so the caller gets false.
        if (!m_pRecord->Open() || m_pRecord->IsEOF())
            return;
        m_nFoundID = m_pRecord->m_nID;
        m_nFoundSubID = m_pRecord->m_nSubID;
        found = true;
    });
    return found;
}

void CProductPage::CloseRecord() {
    if (m_pRecord && m_pRecord->IsOpen())
        m_pRecord->Close();
    m_pRecord.reset();
}

BOOL CProductPage::OnInitDialog() {
    CPropertyPageEx::OnInitDialog();
    m_bInitialised = true;
    return TRUE;
}

BOOL CProductPage::OnSetActive() {
    CPropertyPageEx::OnSetActive();
    // The index goes to the caller's variable, which must outlive the page; null turns this off.
    if (m_pLastPage)
        *m_pLastPage = m_nPageIndex;
    return TRUE;
}

void CProductPage::ReadControls() {
    // Before the window exists there are no controls to read, so the members keep the values
    // loaded by the constructor.
    if (m_bInitialised && GetSafeHwnd())
        UpdateData(TRUE);
}
