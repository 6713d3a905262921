/*
 * Runs the product window and turns its outcome into a yes or no for the caller.
 * ShowProductDetails chooses the database and the start page, runs the dialog, and after OK stores
 * the page used last. The dialog itself shows the platform and leaves the product to a COurPages
 * object, which gets its window in OnInitDialog and is told to save in OnOK. The database pointer
 * is borrowed, so it has to outlive the dialog.
 */
#include "Main/Ui/catalog/ProductDetailsDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/Ui/catalog/OurPages.h"
#include "Main/catalog/ProductStockDefaults.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {

const ErrorTitle kShowTitle("Product Display Main");
const ErrorTitle kProductDetailsTitle("Product Details Dialog Error");
constexpr int kPlatformChoices = 6;
// The components page, when no page was used before.
constexpr long kDefaultStartPage = 3;

} // namespace

// The result starts as false and is set only after OK, so a cancelled window gives false. With
// bAskCopyBack a No gives false as well, although SaveProduct has already run by then.
bool ShowProductDetails(long nProductId, int nSellingPlatform, CDBAccess* pDatabase, bool bAskCopyBack,
                        bool bSaveAsCopy) {
    bool result = false;
    // Declared outside the lambda so that a database opened here outlives the dialog, which holds
    // a plain pointer to it, and is released on return.
    std::unique_ptr<CDBAccess> own;
    RunReported(kShowTitle, [&] {
        SetErrorStep(-1);
        if (!pDatabase) {
            own = std::make_unique<CDBAccess>();
            pDatabase = own.get();
        }
        CRegistryKey key;
        // A new product starts where a product starts, on its main page; one that exists opens
        // on the page used last.
        const long startPage = nProductId < 0 ? 0
                                              : key.ReadLong(RegKeyOrderProcessing, kProductDetailsKey,
                                                             "ProductStartPage", kDefaultStartPage);
        CProductDetailsDlg dialog(nProductId, nSellingPlatform, pDatabase, bSaveAsCopy, nullptr,
                                  static_cast<int>(startPage));
        // Cancel leaves before the start page is stored, so just looking at a product does not
        // change where the next one opens.
        if (dialog.DoModal() != IDOK)
            return;
        key.WriteLong(RegKeyOrderProcessing, kProductDetailsKey, "ProductStartPage",
                      dialog.Pages().m_nLastPage);
        // Without bAskCopyBack the first half is true, and the question is never shown.
        result =
            !bAskCopyBack || MessageBoxA(nullptr, "Do you want to copy any changes back to the order item?",
                                         AfxGetAppName(), MB_YESNO) == IDYES;
    });
    return result;
}

CProductDetailsDlg::CProductDetailsDlg(long productId, long sellingPlatform, CDBAccess* database,
                                       bool saveAsCopy, CWnd* parent, int startPage)
    : CResizableDialog(CatalogDialogTemplate(IDD_PRODUCT_DETAILS), parent, true, false, true),
      m_bSaveAsCopy(saveAsCopy), m_pPages(std::make_unique<COurPages>("Options", productId, sellingPlatform,
                                                                      database, nullptr, startPage)),
      m_nProductID(productId), m_nSellingPlatform(sellingPlatform), m_pDB(database) {}

// Defined here because unique_ptr needs the full COurPages type to delete it, and the header only
// declares its name.
CProductDetailsDlg::~CProductDetailsDlg() = default;

// Choices 0 to 5 map to the six radio buttons. Anything else, such as the initial -1, skips the
// exchange, so the member keeps its value.
void CProductDetailsDlg::DoDataExchange(CDataExchange* pDX) {
    if (m_nPlatformChoice >= 0 && m_nPlatformChoice < kPlatformChoices)
        DDX_Radio(pDX, IDC_PRODDLG_PLATFORM0, m_nPlatformChoice);
}

BOOL CProductDetailsDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kProductDetailsTitle, [&] {
        SetErrorStep(-2);
        // A small query of the dialog's own, used just to pick the radio button. With no matching
        // row the choice stays -1.
        CDBProductDetails product(m_pDB ? &m_pDB->GetDatabase() : nullptr);
        product.m_strFilter.Format("TProductMain.nID = %ld AND nSellingPlatform = %ld", m_nProductID,
                                   m_nSellingPlatform);
        if (product.Open()) {
            if (!product.IsEOF())
                m_nPlatformChoice = product.m_nSellingPlatform;
            product.Close();
            // The choice is known only from here on, so the radio buttons need this exchange to
            // show it.
            UpdateData(FALSE);
        }
        // The pages become a child window, so they can be created only once the dialog has a
        // window of its own.
        m_pPages->Create(this, WS_CHILD | WS_VISIBLE);
        InitLayout({{IDC_PRODDLG_PLATFORM0, 5},
                    {IDC_PRODDLG_PLATFORM1, 5},
                    {IDC_PRODDLG_PLATFORM2, 5},
                    {IDC_PRODDLG_PLATFORM3, 5},
                    {IDC_PRODDLG_PLATFORM4, 5},
                    {IDC_PRODDLG_PLATFORM5, 5},
                    {IDOK, 10},
                    {IDCANCEL, 10}});
    });
    return TRUE;
}

void CProductDetailsDlg::OnOK() {
    // Saving reports its own failures; the window closes either way.
    m_pPages->SaveProduct(m_bSaveAsCopy);
    // IDOK is what makes DoModal in ShowProductDetails go on to store the page and return true.
    EndDialog(IDOK);
}
