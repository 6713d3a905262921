/*
 * Reads storefront order lines through a recordset that joins each line with its order and the
 * order's two persons. The caller sets the version and the custom table flag after construction
 * and before Open; from these follow the joined tables, the number of fields and the columns bound
 * in DoFieldExchange. Columns the version lacks get fixed values from SetUnboundValues, which runs
 * again after each move. FieldCount and DoFieldExchange describe the same columns and have to be
 * changed together.
 */
#include "Main/import/CorvexData.h"

#include "Common/Settings/ErrorReport.h"

namespace {

// Heads the errors reported from this recordset; the error steps set in the methods tell where one
// arose.
const ErrorTitle kCorvexDataTitle = "Corvex Data Error";
constexpr int kCorvexLongText = 1000;
constexpr int kMemoText = 20000;

// The storefront's own order line joined with both persons of its order; the custom table is
// joined from the right so that an order without custom values still gives its lines.
constexpr const char* kOrderJoin =
    "[OrderDetail] INNER JOIN ([Person] AS Delivery INNER JOIN ([Person] AS Invoice INNER JOIN [Order] ON "
    "[Invoice].[ContactID] = [Order].[InvoiceContactID]) ON [Delivery].[ContactID] = "
    "[Order].[DeliverContactID]) ON [OrderDetail].[OrderSequenceNumber] = [Order].[Order Sequence Number]";

// Binds the 13 columns that both persons share in all versions. The Person table is joined twice,
// so each name carries its alias, as in "[Invoice].[Postal Code]". The mobile number and the
// user-defined text are bound separately in DoFieldExchange.
void ExchangePerson(CFieldExchange* pFX, const char* table, CCorvexData::Person& person) {
    struct Column {
        const char* name;
        CString CCorvexData::Person::*member;
    };
    static const Column kColumns[] = {
        {"Name", &CCorvexData::Person::Name},
        {"Salutation", &CCorvexData::Person::Salutation},
        {"Title", &CCorvexData::Person::Title},
        {"Company", &CCorvexData::Person::Company},
        {"Address Line 1", &CCorvexData::Person::Address1},
        {"Address Line 2", &CCorvexData::Person::Address2},
        {"Address Line 3", &CCorvexData::Person::Address3},
        {"Address Line 4", &CCorvexData::Person::Address4},
        {"Postal Code", &CCorvexData::Person::PostalCode},
        {"Phone Number", &CCorvexData::Person::Phone},
        {"FAX Number", &CCorvexData::Person::Fax},
        {"Address Country", &CCorvexData::Person::Country},
        {"Email Address", &CCorvexData::Person::Email},
    };
    for (const Column& column : kColumns) {
        CString name;
        name.Format("[%s].[%s]", table, column.name);
        RFX_Text(pFX, name, person.*column.member, 255);
    }
}

} // namespace

CCorvexData::CCorvexData(CDatabase* database) : CRecordset(database) {
    RunReported(kCorvexDataTitle, [&] {
        SetErrorStep(-1);
        // Counts for the default version 9 without the custom table, which gives 74; GetDefaultSQL
        // counts again once the caller has set the real values.
        m_nFields = FieldCount(m_nVersion, m_bCustomTable);
        m_nDefaultType = snapshot;
    });
}

CCorvexData::~CCorvexData() = default;

// Must equal the number of RFX calls DoFieldExchange makes for the same version and flag. Version
// 12 with the custom table gives 65 + 2 + 3 + 4 + 2 + 50 = 126. Version 75 passes the plain
// comparisons with 6 and 7 but not the two Binds checks, so it gives 70 without the table.
UINT CCorvexData::FieldCount(long version, bool customTable) {
    UINT count = 65;
    if (version >= 6)
        count += 2;
    if (version >= 7)
        count += 3;
    if (BindsMobileAndBarcode(version))
        count += 4;
    if (BindsStatusAndTracking(version))
        count += 2;
    return count + (customTable ? kCustomColumns : 0);
}

CString CCorvexData::GetDefaultSQL() {
    CString sql;
    RunReported(kCorvexDataTitle, [&] {
        SetErrorStep(-2);
        // The version and the flag may have changed since construction, and the field count has to
        // fit them before the columns are bound.
        m_nFields = FieldCount(m_nVersion, m_bCustomTable);
        if (m_bCustomTable)
            sql.Format(
                "[ZV_YHX_OrderDetail] RIGHT JOIN (%s) ON [ZV_YHX_OrderDetail].[ZV_OrderSequenceNumber] = "
                "[Order].[Order Sequence Number]",
                kOrderJoin);
        else
            sql = kOrderJoin;
    });
    return sql;
}

// The recordset builds its column list from these calls, so adding, removing or making one
// conditional needs the same change in FieldCount. Names found in more than one joined table need
// their table in front, as "[Order].[Currency]" has.
void CCorvexData::DoFieldExchange(CFieldExchange* pFX) {
    RunReported(kCorvexDataTitle, [&] {
        SetErrorStep(-3);
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[Order Sequence Number]", m_OrderSequenceNumber);
        RFX_Text(pFX, "[Order Number]", m_OrderNumber, kCorvexLongText);
        RFX_Text(pFX, "[Order].[Currency]", m_Currency, kCorvexLongText);
        RFX_Text(pFX, "[How Find Site]", m_HowFindSite, kCorvexLongText);
        RFX_Text(pFX, "[Reason For Purchase]", m_ReasonForPurchase, kCorvexLongText);
        RFX_Text(pFX, "[sUserDefinedGeneral]", m_sUserDefinedGeneral, kCorvexLongText);
        RFX_Double(pFX, "[Total Cost]", m_TotalCost);
        RFX_Double(pFX, "[Shipping Total Cost]", m_ShippingTotalCost);
        RFX_Double(pFX, "[Shipping Tax Cost 1]", m_ShippingTaxCost1);
        RFX_Text(pFX, "[sUserDefinedShipping]", m_sUserDefinedShipping, kCorvexLongText);
        RFX_Double(pFX, "[Tax Total Cost 1]", m_TaxTotalCost1);
        RFX_Double(pFX, "[Order Total Cost]", m_OrderTotalCost);
        RFX_Text(pFX, "[Date Ordered]", m_DateOrdered, kCorvexLongText);
        RFX_Text(pFX, "[Date Received]", m_DateReceived, kCorvexLongText);
        RFX_Text(pFX, "[PO Number]", m_PONumber, kCorvexLongText);
        RFX_Text(pFX, "[Date Order Finished]", m_DateOrderFinished, kCorvexLongText);
        RFX_Text(pFX, "[sShippingDescription]", m_sShippingDescription, kCorvexLongText);
        RFX_Long(pFX, "[nPaymentStatus]", m_nPaymentStatus);
        RFX_Long(pFX, "[Payment Option]", m_PaymentOption);
        RFX_Double(pFX, "[dHandlingCost]", m_dHandlingCost);
        RFX_Double(pFX, "[dHandlingTax1]", m_dHandlingTax1);
        RFX_Text(pFX, "[sTax1ExemptionData]", m_sTax1ExemptionData, kCorvexLongText);
        if (m_nVersion >= 6) {
            RFX_Byte(pFX, "[nLineType]", m_nLineType);
            RFX_Bool(pFX, "[bNoOrderLineForMainProduct]", m_bNoOrderLineForMainProduct);
        }
        if (m_nVersion >= 7) {
            RFX_Long(pFX, "[nColor]", m_nColor);
            RFX_Text(pFX, "[sJournal]", m_sJournal, kMemoText);
        }
        RFX_Text(pFX, "[ProductReference]", m_ProductReference, kCorvexLongText);
        RFX_Long(pFX, "[QuantityOrdered]", m_QuantityOrdered);
        RFX_Double(pFX, "[Price]", m_Price);
        // "[TotalCost]" is the line's amount; the order's "[Total Cost]" above differs only by the
        // blank.
        RFX_Double(pFX, "[TotalCost]", m_LineTotalCost);
        RFX_Text(pFX, "[InformationInput]", m_InformationInput, kCorvexLongText);
        RFX_Text(pFX, "[DateInput]", m_DateInput, 255);
        RFX_Long(pFX, "[QuantityShipped]", m_QuantityShipped);
        RFX_Double(pFX, "[Tax 1]", m_Tax1);
        RFX_Text(pFX, "[sProductDescription]", m_sProductDescription, kCorvexLongText);
        RFX_Text(pFX, "[sReportDescription]", m_sReportDescription, kMemoText);
        RFX_Double(pFX, "[dTax1Rate]", m_dTax1Rate);
        ExchangePerson(pFX, "Invoice", m_Invoice);
        ExchangePerson(pFX, "Delivery", m_Delivery);
        // The finer steps let an error report show which of the version-dependent columns failed.
        SetErrorStep(-1002);
        if (BindsMobileAndBarcode(m_nVersion)) {
            SetErrorStep(-1003);
            RFX_Text(pFX, "[Delivery].[sMobileNumber]", m_Delivery.Mobile, 255);
            SetErrorStep(-1004);
            RFX_Text(pFX, "[Invoice].[sMobileNumber]", m_Invoice.Mobile, 255);
            SetErrorStep(-1005);
            RFX_Bool(pFX, "[bTaxInclusiveMode]", m_bTaxInclusiveMode);
            RFX_Text(pFX, "[sBarcode]", m_sBarcode, 255);
        }
        SetErrorStep(-1006);
        if (m_bCustomTable) {
            // The column names count from 1 and the array from 0, so C1 lands in m_Custom[0] and
            // C50 in m_Custom[49].
            for (int i = 0; i < kCustomColumns; ++i) {
                CString name;
                name.Format("[ZV_YHX_OrderDetail].[C%d]", i + 1);
                RFX_Text(pFX, name, m_Custom[i], 255);
            }
        }
        SetErrorStep(-3);
        RFX_Text(pFX, "[OrderDetail].[sTax1OpaqueData]", m_sTax1OpaqueData, 255);
        if (m_nVersion >= 7)
            RFX_Bool(pFX, "[bComponentsAsSepOrderLines]", m_bComponentsAsSepOrderLines);
        RFX_Bool(pFX, "[bIsComponent]", m_bIsComponent);
        RFX_Text(pFX, "[Delivery].[sUserDefined]", m_Delivery.UserDefined, 255);
        RFX_Long(pFX, "[QuantityCancelled]", m_QuantityCancelled);
        RFX_Double(pFX, "[Discount Cost]", m_DiscountCost);
        RFX_Text(pFX, "[Invoice].[sUserDefined]", m_Invoice.UserDefined, 255);
        if (BindsStatusAndTracking(m_nVersion)) {
            RFX_Long(pFX, "[nCustomMessageStatusID]", m_nCustomMessageStatusID);
            RFX_Text(pFX, "[sTrackingCode]", m_sTrackingCode, 255);
        }
        SetUnboundValues();
    });
}

// Gives fields without a bound column the value the import expects, such as colour -1 before
// version 7. The tax-inclusive conversion changes the row's members in place and sets
// m_dDiscountTax only for a row with a discount, so without the reset the tax of one row would
// carry over to the next.
void CCorvexData::SetUnboundValues() {
    if (m_nVersion < 6) {
        m_nLineType = 0;
        m_bNoOrderLineForMainProduct = FALSE;
    }
    if (m_nVersion < 7) {
        m_nColor = -1;
        m_bComponentsAsSepOrderLines = FALSE;
    }
    if (!BindsMobileAndBarcode(m_nVersion)) {
        m_Delivery.Mobile.Empty();
        m_Invoice.Mobile.Empty();
        m_bTaxInclusiveMode = FALSE;
    }
    if (!BindsStatusAndTracking(m_nVersion)) {
        m_nCustomMessageStatusID = 0;
        m_sTrackingCode.Empty();
    }
    m_dDiscountTax = 0.0;
}

// Open already stands on the first row without a call of Move, so the fixed values are needed here
// too.
BOOL CCorvexData::Open(UINT openType, LPCTSTR sql, DWORD options) {
    const BOOL opened = CRecordset::Open(openType, sql, options);
    SetUnboundValues();
    return opened;
}

// Runs after the base class has fetched the row, so that the fixed values are the last ones
// written.
void CCorvexData::Move(long rows) {
    CRecordset::Move(rows);
    SetUnboundValues();
}
