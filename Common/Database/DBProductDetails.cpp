/*
 * Reads a product as one joined row of TProductMain and TProductMinor and hands out its fields as
 * text by number. DoFieldExchange fills the members from the row, and GetFieldText then formats
 * whichever member an index stands for, so it gives the values of the row last read.
 * FirstPlatformRowCondition supplies a filter for queries that want one TProductMinor row per
 * product instead of all of them. The order of the exchange and the numbering of GetFieldText are
 * separate, and a new field has to be added to each.
 */
#include "Common/Database/DBProductDetails.h"

#include "Common/Database/DBAccess.h"

namespace {

constexpr int kLongText = 20000;
constexpr int kListingText = 2000;

CString Number(long value) {
    CString text;
    text.Format("%ld", value);
    return text;
}

// Rounds to two places whatever the field holds, weights and VAT rates included: 2.5 gives "2.50"
// and 1.239 gives "1.24".
CString Decimal(double value) {
    CString text;
    text.Format("%.02f", value);
    return text;
}

// Any value but 0 counts as set, so the -1 that Access stores for true also gives "1".
CString Flag(long value) {
    return value ? "1" : "0";
}

} // namespace

// Keeps the row with the lowest sub id of each product: with sub ids 3, 1 and 2 the subquery gives
// 1 and only that row passes. productIdColumn goes into the SQL as it stands and must name a
// column of the outer query, or the subquery is not tied to the product. The alias FirstRow keeps
// the inner table apart from the outer TProductMinor. Rows that share the lowest sub id all pass.
CString FirstPlatformRowCondition(const char* productIdColumn) {
    CString condition;
    // A row written without a sub id counts as 0 rather than matching nothing.
    condition.Format("COALESCE([TProductMinor].[nSubID], 0) = (SELECT MIN(COALESCE(FirstRow.nSubID, 0)) FROM "
                     "TProductMinor AS FirstRow WHERE FirstRow.nID = %s)",
                     productIdColumn);
    return condition;
}

CDBProductDetails::CDBProductDetails(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must match what DoFieldExchange binds, counting each pass of its two loops: changing
    // kImageCount or kCustomValueCount changes the total as well.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CDBProductDetails::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

// The inner join leaves out a product that has no TProductMinor row and repeats the main fields
// for each one when it has several.
CString CDBProductDetails::GetDefaultSQL() {
    return "TProductMain INNER JOIN TProductMinor ON [TProductMain].[nID] = [TProductMinor].[nID]";
}

void CDBProductDetails::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Text(pFX, "[sSKU]", m_sSKU);
    RFX_Text(pFX, "[sEAN]", m_sEAN);
    RFX_Text(pFX, "[sTitle]", m_sTitle);
    // Descriptions and notes need their own limit, as the 255 characters RFX_Text allows by
    // default in MFC would be too few.
    RFX_Text(pFX, "[sDescription]", m_sDescription, kLongText);
    RFX_Double(pFX, "[dPrice]", m_dPrice);
    RFX_Double(pFX, "[dShipCost]", m_dShipCost);
    RFX_Double(pFX, "[dVATRate]", m_dVATRate);
    RFX_Double(pFX, "[dWeight]", m_dWeight);
    RFX_Text(pFX, "[sCurrency]", m_sCurrency);
    RFX_Text(pFX, "[sType]", m_sType);
    RFX_Double(pFX, "[dCostPrice]", m_dCostPrice);
    RFX_Double(pFX, "[dShipCostPrice]", m_dShipCostPrice);
    RFX_Text(pFX, "[sBinLocation]", m_sBinLocation);
    RFX_Int(pFX, "[bUseStockControl]", m_bUseStockControl);
    RFX_Long(pFX, "[nCurrentStock]", m_nCurrentStock);
    RFX_Long(pFX, "[nSiteStock]", m_nSiteStock);
    RFX_Long(pFX, "[nReorderStockLvl]", m_nReorderStockLvl);
    RFX_Long(pFX, "[nOutOfStockLvl]", m_nOutOfStockLvl);
    RFX_Text(pFX, "[sSupplier]", m_sSupplier);
    RFX_Text(pFX, "[sSupplier2]", m_sSupplier2);
    RFX_Text(pFX, "[sSupplier3]", m_sSupplier3);
    RFX_Text(pFX, "[sNotes]", m_sNotes, kLongText);
    RFX_Int(pFX, "[nSellingPlatform]", m_nSellingPlatform);
    RFX_Text(pFX, "[sBrand]", m_sBrand);
    RFX_Text(pFX, "[sManufacturer]", m_sManufacturer);
    RFX_Text(pFX, "[sProductType]", m_sProductType);
    RFX_Text(pFX, "[sCondition]", m_sCondition);
    for (int i = 0; i < kImageCount; ++i) {
        CString column;
        // Columns count from 1 and the array from 0, so m_sImage[0] is read from [sImage1]. The
        // custom values below follow the same pattern.
        column.Format("[sImage%d]", i + 1);
        RFX_Text(pFX, column, m_sImage[i], kListingText);
    }
    RFX_Text(pFX, "[sSearchTerms]", m_sSearchTerms, kListingText);
    RFX_Text(pFX, "[sWebPage]", m_sWebPage, kListingText);
    RFX_Text(pFX, "[sCategory]", m_sCategory);
    RFX_Text(pFX, "[sSellingFormat]", m_sSellingFormat);
    RFX_Text(pFX, "[sDuration]", m_sDuration);
    RFX_Text(pFX, "[sAvailability]", m_sAvailability);
    RFX_Double(pFX, "[dOriginalPrice]", m_dOriginalPrice);
    RFX_Text(pFX, "[sShippingDest]", m_sShippingDest);
    RFX_Text(pFX, "[ASIN]", m_ASIN);
    for (int i = 0; i < kCustomValueCount; ++i) {
        CString column;
        column.Format("[sCustVal%d]", i + 1);
        RFX_Text(pFX, column, m_sCustVal[i], kListingText);
    }
    RFX_Text(pFX, "[sCorvex]", m_sCorvex);
    RFX_Text(pFX, "[sAmazon_mp]", m_sAmazon_mp);
    RFX_Text(pFX, "[sAmazon_sc]", m_sAmazon_sc);
    RFX_Text(pFX, "[sCube_cart]", m_sCube_cart);
    RFX_Text(pFX, "[sEdirectory]", m_sEdirectory);
    RFX_Text(pFX, "[sInterspire]", m_sInterspire);
    RFX_Text(pFX, "[sXCart]", m_sXCart);
    RFX_Text(pFX, "[sEbay]", m_sEbay);
    RFX_Text(pFX, "[sEbid]", m_sEbid);
    RFX_Text(pFX, "[sFennick]", m_sFennick);
    RFX_Text(pFX, "[sOscommerce]", m_sOscommerce);
    RFX_Text(pFX, "[sPlaytrade]", m_sPlaytrade);
    RFX_Text(pFX, "[sRoman_cart]", m_sRoman_cart);
    // Both tables have nID and nState, so these names carry their table; without it the database
    // would reject the query as ambiguous.
    RFX_Long(pFX, "[TProductMain].[nID]", m_nID);
    RFX_Long(pFX, "[TProductMain].[nState]", m_nState);
    RFX_Long(pFX, "[TProductMinor].[nState]", m_nMinorState);
    RFX_Long(pFX, "[nSubID]", m_nSubID);
    RFX_Int(pFX, "[bUseStockDays]", m_bUseStockDays);
    RFX_Long(pFX, "[nLeadTimeDays]", m_nLeadTimeDays);
    RFX_Long(pFX, "[nReorderDays]", m_nReorderDays);
    RFX_Long(pFX, "[nStockCalcMode]", m_nStockCalcMode);
    RFX_Long(pFX, "[nStockCalcDays]", m_nStockCalcDays);
    RFX_Long(pFX, "[nStockPackSize]", m_nStockPackSize);
    RFX_Int(pFX, "[bAddLeadTime]", m_bAddLeadTime);
    RFX_Long(pFX, "[nMinimumLevel]", m_nMinimumLevel);
    RFX_Long(pFX, "[nSellPackSize]", m_nSellPackSize);
    RFX_Text(pFX, "[sComponentID]", m_sComponentID);
    RFX_Text(pFX, "[sComponentQty]", m_sComponentQty);
    RFX_Int(pFX, "[bComponentsOnOrder]", m_bComponentsOnOrder);
}

// Callers choose a field by number, so an existing number must keep its meaning and a new field
// should take one after 86. The numbers do not follow DoFieldExchange: sSupplier2 is read right
// after sSupplier but is number 72. The two states and the sub id have no number here.
CString CDBProductDetails::GetFieldText(int index) const {
    switch (index) {
    case 0:
        return m_sSKU;
    case 1:
        return m_sEAN;
    case 2:
        return m_sTitle;
    case 3:
        return m_sDescription;
    case 4:
        return Decimal(m_dPrice);
    case 5:
        return Decimal(m_dShipCost);
    case 6:
        return Decimal(m_dVATRate);
    case 7:
        return Decimal(m_dWeight);
    case 8:
        return m_sCurrency;
    case 9:
        return m_sType;
    case 10:
        return Decimal(m_dCostPrice);
    case 11:
        return Decimal(m_dShipCostPrice);
    case 12:
        return m_sBinLocation;
    case 13:
        return Flag(m_bUseStockControl);
    case 14:
        return Number(m_nCurrentStock);
    case 15:
        return Number(m_nSiteStock);
    case 16:
        return Number(m_nReorderStockLvl);
    case 17:
        return Number(m_nOutOfStockLvl);
    case 18:
        return m_sSupplier;
    case 19:
        return m_sNotes;
    case 20:
        return Number(m_nSellingPlatform);
    case 21:
        return m_sBrand;
    case 22:
        return m_sManufacturer;
    case 23:
        return m_sProductType;
    case 24:
        return m_sCondition;
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
        // The first image is number 25, so 27 gives m_sImage[2], the column [sImage3]. The five
        // cases need kImageCount to be at least 5.
        return m_sImage[index - 25];
    case 30:
        return m_sSearchTerms;
    case 31:
        return m_sWebPage;
    case 32:
        return m_sCategory;
    case 33:
        return m_sSellingFormat;
    case 34:
        return m_sDuration;
    case 35:
        return m_sAvailability;
    case 36:
        return Decimal(m_dOriginalPrice);
    case 37:
        return m_sShippingDest;
    case 38:
        return m_ASIN;
    // Numbers 39 to 58 are missing from the cases because the default branch serves them as custom
    // values.
    case 59:
        return m_sCorvex;
    case 60:
        return m_sAmazon_mp;
    case 61:
        return m_sAmazon_sc;
    case 62:
        return m_sCube_cart;
    case 63:
        return m_sEbay;
    case 64:
        return m_sEbid;
    case 65:
        return m_sFennick;
    case 66:
        return m_sOscommerce;
    case 67:
        return m_sPlaytrade;
    case 68:
        return m_sRoman_cart;
    case 69:
        return m_sEdirectory;
    case 70:
        return m_sInterspire;
    case 71:
        return m_sXCart;
    case 72:
        return m_sSupplier2;
    case 73:
        return m_sSupplier3;
    case 74:
        return Flag(m_bUseStockDays);
    case 75:
        return Number(m_nLeadTimeDays);
    case 76:
        return Number(m_nReorderDays);
    case 77:
        return Number(m_nStockCalcMode);
    case 78:
        return Number(m_nStockCalcDays);
    case 79:
        return Number(m_nStockPackSize);
    case 80:
        return Number(m_bAddLeadTime);
    case 81:
        return Number(m_nMinimumLevel);
    case 82:
        return Number(m_nSellPackSize);
    case 83:
        return m_sComponentID;
    case 84:
        return m_sComponentQty;
    case 85:
        return Flag(m_bComponentsOnOrder);
    case 86:
        return Number(m_nID);
    default:
        // Number 39 gives m_sCustVal[0], the column [sCustVal1]. There is room for 20 values
        // before the case for 59; with a larger kCustomValueCount the further ones could not be
        // reached, since the explicit cases match first. An unknown number gives an empty text,
        // which looks the same as an empty field.
        if (index >= 39 && index < 39 + kCustomValueCount)
            return m_sCustVal[index - 39];
        return CString();
    }
}
