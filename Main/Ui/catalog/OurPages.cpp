/*
 * Builds the product sheet from seven pages that share one product, platform, database and
 * last-page number. When the sheet is initialised it takes the place of a placeholder control in
 * the parent window. Saving passes a single definition through all the pages, then sets the fields
 * that decide which row is written, and saves it once.
 */
#include "Main/Ui/catalog/OurPages.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogIds.h"
#include "Main/catalog/ProductDefn.h"

namespace {
const ErrorTitle kOurPagesTitle("OPages Main");
}

COurPages::COurPages(const CString& caption, long productId, long sellingPlatform, CDBAccess* database,
                     CWnd* parent, int selectPage)
    : CPropertySheet(caption, parent, static_cast<UINT>(selectPage)), m_nLastPage(selectPage),
      m_nProductID(productId), m_nSellingPlatform(sellingPlatform), m_pDB(database),
      m_mainPage(productId, sellingPlatform, database, &m_nLastPage, 0),
      m_skusPage(productId, sellingPlatform, database, &m_nLastPage, 1),
      m_stockPage(productId, sellingPlatform, database, &m_nLastPage, 2),
      m_componentsPage(productId, sellingPlatform, database, &m_nLastPage, 3),
      m_notesPage(productId, sellingPlatform, database, &m_nLastPage, 4),
      m_feedPage(productId, sellingPlatform, database, &m_nLastPage, 5),
      m_customPage(productId, sellingPlatform, database, &m_nLastPage, 6) {
    AddProductPages();
}

COurPages::~COurPages() {
    // The pages go before the base: their windows first.
    DestroyWindow();
}

void COurPages::AddProductPages() {
    // Removes the Apply button; the flag has to be in place before the sheet's window is created.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    for (CPropertyPage* page :
         std::initializer_list<CPropertyPage*>{&m_mainPage, &m_skusPage, &m_stockPage, &m_componentsPage,
                                               &m_notesPage, &m_feedPage, &m_customPage})
        AddPage(page);
}

BOOL COurPages::OnInitDialog() {
    RunReported(kOurPagesTitle, [&] {
        SetErrorStep(-1);
        CPropertySheet::OnInitDialog();
        if (CWnd* parent = GetParent(); parent) {
            if (CWnd* frame = parent->GetDlgItem(IDC_PRODDLG_SHEET_FRAME)) {
                CRect rect;
                frame->GetWindowRect(&rect);
                // GetWindowRect gives screen coordinates, but a child window is moved in its
                // parent's client coordinates. Without the conversion the sheet would be offset by
                // the parent's position on the screen.
                parent->ScreenToClient(&rect);
                MoveWindow(rect);
                frame->ShowWindow(SW_HIDE);
            }
        }
    });
    return TRUE;
}

long COurPages::SaveProduct(bool saveAsCopy) {
    // Stays -1 if a step throws before Save has returned.
    long saved = -1;
    RunReported(kOurPagesTitle, [&] {
        SetErrorStep(-2);
        CString autoSKU;
        CProductDefn definition(&autoSKU, m_pDB, false);
        m_mainPage.SaveToDefinition(definition);
        m_skusPage.SaveToDefinition(definition);
        m_stockPage.SaveToDefinition(definition);
        m_componentsPage.SaveToDefinition(definition);
        m_notesPage.SaveToDefinition(definition);
        m_feedPage.SaveToDefinition(definition);
        m_customPage.SaveToDefinition(definition);
        // The row shown is the one saved: its platform, and for the product itself its own row.
        definition.Field(CProductDefn::fieldSellingPlatform).Format("%ld", m_nSellingPlatform);
        // These assignments follow the page calls so that they override whatever the pages wrote.
        // A copy gets "-1" as its ID; otherwise a found ID of 0 or more is used together with its
        // sub ID. When neither case applies, the ID fields stay as the pages left them.
        if (saveAsCopy) {
            definition.Field(CProductDefn::fieldID) = "-1";
        } else if (m_mainPage.m_nFoundID >= 0) {
            definition.Field(CProductDefn::fieldID).Format("%ld", m_mainPage.m_nFoundID);
            definition.Field(CProductDefn::fieldSubID).Format("%ld", m_mainPage.m_nFoundSubID);
        }
        saved = definition.Save(false, false, true, CProductDefn::kNoChannel, false);
    });
    return saved;
}
