/*
 * Edits the product's main data and converts price and P&P between the form without tax, in which
 * they are stored, and the form with tax. m_bTaxInclusive is what the user asked for, while
 * m_bShownInclusive tells which form the strings have now. The two differ when the rate can not be
 * used. Each handler notes the old option or rate, takes the controls, converts, and writes the
 * controls back. SaveToDefinition takes the tax off before it fills the definition.
 */
#include "Main/Ui/catalog/ProductMainPage.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/catalog/ProductDefn.h"
#include "Main/catalog/ProductStockDefaults.h"
#include "Main/catalog/TaxPrices.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {

const ErrorTitle kProductMainPageTitle("Product Display Main");

} // namespace

CProductMainPage::CProductMainPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                                   int pageIndex)
    : CProductPage(productId, sellingPlatform, database, IDD_PRODUCT_MAIN_PAGE, lastPage, pageIndex) {
    RunReported(kProductMainPageTitle, [&] {
        SetErrorStep(-2);
        m_bTaxInclusive = CRegistryKey().ReadBool(RegKeyOrderProcessing, kProductDetailsKey,
                                                  "UseVATInclusivePrices", false);
        if (OpenRecord()) {
            const CDBProductDetails& r = *m_pRecord;
            m_strSKU = r.m_sSKU;
            m_strEAN = r.m_sEAN;
            m_strTitle = r.m_sTitle;
            m_strDescription = r.m_sDescription;
            m_strPrice = TwoDecimalText(r.m_dPrice);
            m_strVATRate = TwoDecimalText(r.m_dVATRate);
            m_strCurrency = r.m_sCurrency;
            m_strPnP = TwoDecimalText(r.m_dShipCost);
            m_strWeight = TwoDecimalText(r.m_dWeight);
            m_strType = r.m_sType;
        } else {
            // With no record, the page offers the rate stored at the last save, or "20.0" when
            // there is none.
            m_strVATRate =
                CRegistryKey().ReadString(RegKeyOrderProcessing, kProductDetailsKey, "UseVATRate", "20.0");
        }
        CloseRecord();
    });
    On(BN_CLICKED, IDC_PRODMAIN_TAX_INCLUSIVE, [this] { OnTaxInclusiveClicked(); });
    On(EN_KILLFOCUS, IDC_PRODMAIN_VATRATE, [this] { OnKillFocusVATRate(); });
}

void CProductMainPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PRODMAIN_SKU, m_strSKU);
    DDX_Text(pDX, IDC_PRODMAIN_EAN, m_strEAN);
    DDX_Text(pDX, IDC_PRODMAIN_TITLE, m_strTitle);
    DDV_MaxChars(pDX, m_strTitle, 255);
    DDX_Text(pDX, IDC_PRODMAIN_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_PRODMAIN_PRICE, m_strPrice);
    DDX_Text(pDX, IDC_PRODMAIN_VATRATE, m_strVATRate);
    DDX_Text(pDX, IDC_PRODMAIN_CURRENCY, m_strCurrency);
    DDX_Text(pDX, IDC_PRODMAIN_PNP, m_strPnP);
    DDX_Text(pDX, IDC_PRODMAIN_WEIGHT, m_strWeight);
    DDX_Text(pDX, IDC_PRODMAIN_TYPE, m_strType);
    DDX_Check(pDX, IDC_PRODMAIN_TAX_INCLUSIVE, m_bTaxInclusive);
}

BOOL CProductMainPage::OnInitDialog() {
    CProductPage::OnInitDialog();
    RunReported(kProductMainPageTitle, [&] {
        SetErrorStep(-3);
        // The record's prices are without tax, so this is the first conversion. It runs before
        // UpdateData so that the controls get the converted text.
        ConvertTaxPrices(true);
        SetPriceCaptions();
        if (m_strCurrency.IsEmpty())
            m_strCurrency = GetDefaultImportCurrency();
        UpdateData(FALSE);
    });
    return TRUE;
}

BOOL CProductMainPage::OnSetActive() {
    return CProductPage::OnSetActive();
}

// In a caption "&&" shows one ampersand and a single "&" marks the access key, so "P&&&P" reads
// P&P with the second P underlined.
void CProductMainPage::SetPriceCaptions() {
    SetDlgItemText(IDC_PRODMAIN_PRICE_LABEL, m_bTaxInclusive ? "Pri&ce including Tax" : "Pri&ce:");
    SetDlgItemText(IDC_PRODMAIN_PNP_LABEL, m_bTaxInclusive ? "P&&&P including Tax" : "P&&&P");
}

// At 20 per cent a price of 10.00 becomes 12.00 and goes back to 10.00. Adding tax does not look
// at m_bShownInclusive, so callers ask for it only while the strings are without tax.
void CProductMainPage::ConvertTaxPrices(bool toInclusive, const CString& oldRate) {
    if (toInclusive) {
        if (!m_bTaxInclusive)
            return;
        const double rate = VatRateOf(m_strVATRate);
        // At -100 per cent every price with tax is 0 and there is no way back: shown without tax.
        if (!IsUsableVatRate(rate))
            return;
        m_strPrice = PriceIncludingTax(m_strPrice, rate);
        m_strPnP = PriceIncludingTax(m_strPnP, rate);
        m_bShownInclusive = true;
        return;
    }
    // The strings are without tax already. This lets callers ask for the way back without checking
    // first.
    if (!m_bShownInclusive)
        return;
    // Tax must come off at the rate it was added at. Taking 25 per cent off a 12.00 that was made
    // with 20 would give 9.60, not 10.00.
    const double rate = VatRateOf(!oldRate.IsEmpty() ? oldRate : StripCurrencySymbol(m_strVATRate));
    m_strPrice = PriceExcludingTax(m_strPrice, rate);
    m_strPnP = PriceExcludingTax(m_strPnP, rate);
    m_bShownInclusive = false;
}

void CProductMainPage::OnTaxInclusiveClicked() {
    RunReported(kProductMainPageTitle, [&] {
        SetErrorStep(-4);
        // Read before UpdateData replaces it. Only a real change of the option may convert the
        // prices.
        const bool wasInclusive = m_bTaxInclusive;
        UpdateData(TRUE);
        if (!wasInclusive && m_bTaxInclusive)
            ConvertTaxPrices(true);
        else if (wasInclusive && !m_bTaxInclusive)
            ConvertTaxPrices(false);
        UpdateData(FALSE);
        SetPriceCaptions();
    });
}

void CProductMainPage::OnKillFocusVATRate() {
    RunReported(kProductMainPageTitle, [&] {
        SetErrorStep(-5);
        // The rate the prices on show were made with, kept because UpdateData replaces the member.
        const CString oldRate = m_strVATRate;
        UpdateData(TRUE);
        if (!IsUsableVatRate(VatRateOf(StripCurrencySymbol(m_strVATRate)))) {
            // Puts back the old rate alone. Other fields keep what was just typed.
            m_strVATRate = oldRate;
            UpdateData(FALSE);
            MessageBoxA(GetSafeHwnd(), "A VAT rate of -100 can not be used", AfxGetAppName(), MB_OK);
            return;
        }
        // First back at the old rate, then forward at the new one: 12.00 at 20 per cent becomes
        // 10.00 and then 12.50 at 25. With the option off neither call changes anything.
        ConvertTaxPrices(false, oldRate);
        ConvertTaxPrices(true);
        UpdateData(FALSE);
    });
}

void CProductMainPage::SaveToDefinition(CProductDefn& definition) {
    RunReported(kProductMainPageTitle, [&] {
        SetErrorStep(-6);
        // The prices on show are with tax at the rate last taken, even when a new one was typed
        // and the field never lost the focus.
        const CString shownRate = m_strVATRate;
        // Only a page that was shown has controls to read, and only then are the option and the
        // rate stored for the next product.
        if (m_bInitialised && GetSafeHwnd()) {
            UpdateData(TRUE);
            CRegistryKey key;
            key.WriteBool(RegKeyOrderProcessing, kProductDetailsKey, "UseVATInclusivePrices",
                          m_bTaxInclusive);
            key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "UseVATRate", m_strVATRate);
        }
        // The definition takes prices without tax. For prices already in that form this does
        // nothing.
        ConvertTaxPrices(false, shownRate);
        definition.Field(1) = m_strSKU;
        definition.Field(2) = m_strEAN;
        definition.Field(3) = m_strTitle;
        definition.Field(4) = m_strDescription;
        definition.Field(5) = m_strPrice;
        definition.Field(6) = m_strPnP;
        definition.Field(7) = m_strVATRate;
        definition.Field(8) = m_strWeight;
        definition.Field(9) = m_strCurrency;
        definition.Field(10) = m_strType;
    });
}
