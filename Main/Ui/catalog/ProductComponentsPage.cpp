/*
 * Edits the components of a product as a fixed number of rows, each with a product ID, SKU, title
 * and quantity. The record stores only IDs and quantities, so the SKUs and titles are looked up
 * when the page's window is created. LookUpRow serves that first fill, the Find buttons and the
 * save. If the page was never opened, saving works from the stored texts instead of the rows.
 */
#include "Main/Ui/catalog/ProductComponentsPage.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/catalog/CatalogSearch.h"
#include "Main/catalog/ProductDefn.h"
#include "Platform/Ui/DataExchange.h"

#include <set>

namespace {
const ErrorTitle kProductComponentsPageTitle("Product Component Error");
}

CProductComponentsPage::CProductComponentsPage(long productId, long sellingPlatform, CDBAccess* database,
                                               int* lastPage, int pageIndex)
    : CProductPage(productId, sellingPlatform, database, IDD_PRODUCT_COMPONENTS_PAGE, lastPage, pageIndex) {
    RunReported(kProductComponentsPageTitle, [&] {
        SetErrorStep(-1);
        if (OpenRecord()) {
            m_strComponentIds = m_pRecord->m_sComponentID;
            m_strComponentQuantities = m_pRecord->m_sComponentQty;
            m_bComponentsOnOrder = m_pRecord->m_bComponentsOnOrder != 0;
            const std::vector<long> ids = ReadComponentList(m_strComponentIds);
            const std::vector<long> quantities = ReadComponentList(m_strComponentQuantities);
            for (size_t k = 0; k < ids.size(); ++k) {
                m_rows[k].productId = ids[k];
                // The two lists are matched by position, and a missing quantity counts as 0: two
                // IDs with one quantity give the second row "0".
                m_rows[k].quantity.Format("%ld", k < quantities.size() ? quantities[k] : 0L);
            }
        }
        CloseRecord();
    });
    // Buttons and row fields are addressed as first ID plus row, so each group needs consecutive
    // control IDs, kMaxProductComponents of them.
    for (int k = 0; k < kMaxProductComponents; ++k)
        On(BN_CLICKED, IDC_PRODCOMP_FIND_FIRST + k, [this, k] { OnFind(k); });
}

void CProductComponentsPage::DoDataExchange(CDataExchange* pDX) {
    for (int k = 0; k < kMaxProductComponents; ++k) {
        DDX_Text(pDX, IDC_PRODCOMP_QTY_FIRST + k, m_rows[k].quantity);
        DDX_Text(pDX, IDC_PRODCOMP_SKU_FIRST + k, m_rows[k].sku);
        DDX_Text(pDX, IDC_PRODCOMP_TITLE_FIRST + k, m_rows[k].title);
    }
    DDX_Check(pDX, IDC_PRODCOMP_ON_ORDER, m_bComponentsOnOrder);
}

BOOL CProductComponentsPage::OnInitDialog() {
    CProductPage::OnInitDialog();
    for (int k = 0; k < kMaxProductComponents; ++k)
        if (m_rows[k].productId != 0)
            LookUpRow(k, true);
    // The base call came before the look-ups, so the SKUs and titles found need this second
    // transfer to appear.
    UpdateData(FALSE);
    return TRUE;
}

BOOL CProductComponentsPage::OnSetActive() {
    return CProductPage::OnSetActive();
}

void CProductComponentsPage::OnFind(int row) {
    // The typed SKU has to be in the row before the look-up, and the row's new contents go back to
    // the window afterwards.
    UpdateData(TRUE);
    LookUpRow(row, false);
    UpdateData(FALSE);
}

// Finds a product by the row's ID or by its SKU text and fills the row from the record it ends on.
// Every way out of the lambda before taken is set, a cancelled chooser included, leads to the
// message and an emptied row.
void CProductComponentsPage::LookUpRow(int row, bool byId) {
    ComponentRow& component = m_rows[row];
    bool taken = false;
    RunReported(kProductComponentsPageTitle, [&] {
        SetErrorStep(-2);
        CDBProductDetails products(m_pDB ? &m_pDB->GetDatabase() : nullptr);
        if (byId) {
            products.m_strFilter.Format("[TProductMain].[nID] = %ld", component.productId);
        } else {
            // Deleted products too; the typed text is bound and found as typed.
            products.m_strFilter = LikeContainsCondition("sSKU");
            products.SetParameters({LikeContainsPattern(component.sku).str()});
        }
        // A product with rows on several platforms is one product: its default row comes first.
        products.m_strSort = "[TProductMain].[nID], [nSellingPlatform]";
        if (!products.Open())
            return;
        // Counts products, not records: rows with nID 7, 7 and 9 are two products and open the
        // chooser, while 7 and 7 are one and are taken directly.
        std::set<long> found;
        for (; !products.IsEOF(); products.MoveNext())
            found.insert(products.m_nID);
        if (found.empty())
            return;
        // The counting loop ran to the end, so the set goes back to its first record before
        // anything is read from it.
        products.MoveFirst();
        if (found.size() > 1) {
            // The chooser works on this same recordset; after OK the record it stands on is the
            // one copied into the row.
            CProductManagerDlg chooser(&products, m_pDB, false);
            if (chooser.DoModal() != IDOK || products.IsEOF())
                return;
        }
        component.productId = products.m_nID;
        component.sku = products.m_sSKU;
        component.title = products.m_sTitle;
        component.quantity.Format("%ld", ComponentQuantity(component.quantity));
        taken = true;
    });
    if (taken)
        return;
    ShowAssistantMessage("There are no matching products found");
    component = ComponentRow();
}

void CProductComponentsPage::SaveToDefinition(CProductDefn& definition) {
    RunReported(kProductComponentsPageTitle, [&] {
        SetErrorStep(-3);
        std::vector<ProductComponent> components;
        // Without a window the rows have no SKUs yet, and the loop below would skip them and lose
        // every component. The other branch uses the lists read in the constructor.
        if (m_bInitialised && GetSafeHwnd()) {
            UpdateData(TRUE);
            for (int k = 0; k < kMaxProductComponents; ++k) {
                // Clearing a row's SKU removes the component; a typed SKU never looked up is now.
                if (m_rows[k].sku.IsEmpty())
                    continue;
                // This can open the chooser or show the message in the middle of a save. If
                // nothing is taken the ID stays 0 and the row is left out.
                if (m_rows[k].productId == 0)
                    LookUpRow(k, false);
                if (m_rows[k].productId != 0)
                    components.push_back({m_rows[k].productId, ComponentQuantity(m_rows[k].quantity)});
            }
        } else {
            components = ReadComponents(m_strComponentIds, m_strComponentQuantities);
        }
        // Skipped rows leave no gap: with only the first and third rows filled, two components are
        // written, and they come back as the first two rows.
        WriteComponents(components, definition.Field(85), definition.Field(86));
        definition.Field(87).Format("%ld", m_bComponentsOnOrder ? 1L : 0L);
    });
}
