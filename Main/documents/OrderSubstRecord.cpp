/*
 * Loads one order and its lines from the database into an OrderSubstRecord, mostly as formatted
 * text. The query gives a row per order line, and ReadOrder takes the order's own values from the
 * first of them. ReadLine then adds each row, the first included, to the item arrays.
 * BuildAddressLines turns a customer's fields into the lines of an address. LoadOrderSubstData is
 * the stricter way in, which also asks for an invoice email.
 */
#include "Main/documents/OrderSubstRecord.h"

#include "Common/Database/SubstData.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/ErrorReport.h"

namespace {

constexpr const char* kOrderSubstRecordTitle = "WendleHelper Error";
// Field definitions of the order list whose per-view values stand in for empty custom values
// (119 to 168) and give the fixed values (68 to 117).
constexpr long kFirstFixedValueId = 68;
// Ids count up from these two constants: counting from 0, custom value 3 falls back on the field
// with id 122, and fixed value 3 reads id 71.
constexpr long kFirstCustomValueId = 119;

CString Amount(const CString& currency, double value) {
    return FormatMoney(value, currency);
}

// The VAT number is not part of this copy; ReadOrder puts it in members of the record itself.
void CopyCustomer(const CSubstData::Customer& from, OrderSubstRecord::Customer& to) {
    to.sName = from.m_sName;
    to.sTel = from.m_sTel;
    to.sFax = from.m_sFax;
    to.sEmail = from.m_sEmail;
    to.sAddress1 = from.m_sAddress1;
    to.sAddress2 = from.m_sAddress2;
    to.sAddress3 = from.m_sAddress3;
    to.sAddress4 = from.m_sAddress4;
    to.sCounty = from.m_sCounty;
    to.sPostCode = from.m_sPostCode;
    to.sCountry = from.m_sCountry;
    to.sBuyerID = from.m_sBuyerID;
    to.sCode = from.m_sCode;
    to.sCompany = from.m_sCompany;
}

// The view's value of the field definition with this id; empty when the list has no such field
// or the view is out of range.
CString ViewValue(const CPtrArray& fields, long id, int view) {
    // The cast is unchecked, so the array may hold only CViewField pointers, which is how
    // ReadOrderSubstData fills it.
    const auto* field = static_cast<const CViewField*>(FindObjectById(fields, id));
    if (!field || view < 0 || view >= CViewField::kViewCount)
        return CString();
    return field->m_strViewValues[static_cast<size_t>(view)];
}

// Reads the row the recordset stands on and does not move it, so that ReadLine can start with the
// same row.
void ReadOrder(const CSubstData& rs, OrderSubstRecord& record, int countryMode, const CPtrArray& fields,
               bool pricesIncludeVAT, bool euAddressForm, int currentView) {
    CopyCustomer(rs.m_Invoice, record.Invoice);
    CopyCustomer(rs.m_Delivery, record.Delivery);
    for (int n = 0; n < OrderSubstRecord::kCustomValueCount; ++n) {
        // True whenever the order's own value is empty, even if the view has no value to put in
        // its place.
        record.CustomValueFromField[n] = rs.m_C[n].IsEmpty();
        record.CustomValues[n] =
            rs.m_C[n].IsEmpty() ? ViewValue(fields, kFirstCustomValueId + n, currentView) : rs.m_C[n];
    }
    for (int k = 0; k < OrderSubstRecord::kFixedValueCount; ++k)
        record.FixedValues[k] = ViewValue(fields, kFirstFixedValueId + k, currentView);

    record.SalesSource = rs.m_sSalesSource;
    record.SalesName = rs.m_sSalesName;
    record.SalesNum = rs.m_sSalesNum;
    const CString& currency = rs.m_sCurrency;
    // A factor of 1 or 0 that adds the tax to the three amounts below or leaves it out. A subtotal
    // of 100 with tax 20 shows as 120 when prices include VAT and as 100 otherwise; the tax
    // members are the same in both cases.
    const double vatOnly = pricesIncludeVAT ? 1 : 0;
    record.SubTotal = Amount(currency, rs.m_dSubTotal + vatOnly * rs.m_dSubTotalTax);
    record.SubTotalTax = Amount(currency, rs.m_dSubTotalTax);
    record.TotalPnP = Amount(currency, rs.m_dTotalPnP + vatOnly * rs.m_dTotalPnPTax);
    record.TotalPnPTax = Amount(currency, rs.m_dTotalPnPTax);
    record.Insurance = Amount(currency, rs.m_dInsurance + vatOnly * rs.m_dInsuranceTax);
    record.InsuranceTax = Amount(currency, rs.m_dInsuranceTax);
    record.TotalTax = Amount(currency, rs.m_dInsuranceTax + rs.m_dTotalPnPTax + rs.m_dSubTotalTax);
    // Taken as stored, not added up from the parts above.
    record.GrandTotal = Amount(currency, rs.m_dGrandTotal);
    record.TotalPaid = Amount(currency, rs.m_dTotalPaid);
    // Stays without tax even when pricesIncludeVAT is set.
    record.TotalNoTax = Amount(currency, rs.m_dSubTotal + rs.m_dTotalPnP + rs.m_dInsurance);
    record.PaymentMethod = rs.m_sPaymentMethod;
    CString status;
    status.Format("%d", static_cast<int>(rs.m_nPaymentStatus));
    record.PaymentStatus = GetPaymentStatusText(status, true);

    record.OrderDate = FormatStoredDate(rs.m_sOrderDate, true);
    record.CheckoutDate = FormatStoredDate(rs.m_sCheckoutDate, true);
    record.PaymentDate = FormatStoredDate(rs.m_sPaymentDate, true);
    record.DispatchDate = FormatStoredDate(rs.m_sDispatchDate, true);
    record.InvoiceDate = FormatStoredDate(rs.m_sInvoiceDate, true);

    record.InvoiceNumber = rs.m_sInvoiceNumber;
    record.FeedbackLeft = rs.m_sFeedbackLeft;
    record.FeedbackReceived = rs.m_sFeedbackReceived;
    record.Notes = rs.m_mNotes;
    record.ListedOn = rs.m_sListedOn;
    record.PostalService = rs.m_sPostalService;
    record.TransactionID = rs.m_sTransactionID;
    record.OrderID = rs.m_sOrderID;
    record.Currency = rs.m_sCurrency;
    record.ShippingInstructions = rs.m_sShippingInstructions;
    record.VATNumber = rs.m_sVATNumber;
    record.InvoiceVATNumber = rs.m_Invoice.m_sVATNumber;
    record.DeliveryVATNumber = rs.m_Delivery.m_sVATNumber;
    record.PaypalID = rs.m_sPaypalID;
    record.PurchaseOrderNum = rs.m_sPurchaseOrderNum;
    record.Weight.Format("%.02f", rs.m_dWeight);
    record.Courier = rs.m_sCourier;
    record.TrackingID = rs.m_sTrackingID;
    record.TrackingInfo = rs.m_sTrackingInfo;

    // Works on the customers already copied into the record, so it has to come after CopyCustomer.
    BuildAddressLines(record.Delivery, countryMode, euAddressForm, record.DeliveryAddress);
    BuildAddressLines(record.Invoice, countryMode, euAddressForm, record.InvoiceAddress);
}

// Adds exactly one element to each item array, so that one index means the same order line in all
// of them. An array skipped for some row would put the later lines out of step.
void ReadLine(const CSubstData& rs, OrderSubstRecord& record, bool pricesIncludeVAT) {
    const CString& currency = rs.m_sCurrency;
    record.ItemTitles.Add(rs.m_sItemTitle);
    record.ItemIDs.Add(rs.m_sItemID);
    record.ItemSKUs.Add(rs.m_sSKU);
    record.ItemProductSeqs.Add(static_cast<UINT>(rs.m_nProductSeq));
    CString qty;
    qty.Format("%ld", rs.m_nQty);
    record.ItemQtys.Add(qty);
    double price = rs.m_dPrice;
    // m_dTax is the tax of the whole line, so a unit gets its share: price 10, tax 6 and quantity
    // 3 give 12. Quantities below 2 divide by 1, which also covers a quantity of 0.
    if (pricesIncludeVAT)
        price += rs.m_dTax / (rs.m_nQty < 2 ? 1 : rs.m_nQty);
    record.ItemPrices.Add(Amount(currency, price));
    record.ItemVATRates.Add(FormatRate(rs.m_dVAT));
    record.ItemTaxes.Add(Amount(currency, rs.m_dTax));
    record.ItemTotals.Add(Amount(currency, rs.m_dTotal + (pricesIncludeVAT ? rs.m_dTax : 0)));
    CString weight;
    weight.Format("%0.2f", rs.m_dLineWeight);
    record.ItemWeights.Add(weight);
    CString shipped;
    shipped.Format("%ld", rs.m_nShipped);
    record.ItemShipped.Add(shipped);
    record.ItemSuppliers1.Add(rs.m_sSupplier);
    record.ItemSuppliers2.Add(rs.m_sSupplier2);
    record.ItemSuppliers3.Add(rs.m_sSupplier3);
}

} // namespace

// Adds to lines without clearing it first, so the caller should pass an empty array. Empty fields
// leave no blank line.
void BuildAddressLines(const OrderSubstRecord::Customer& customer, int countryMode, bool euAddressForm,
                       CStringArray& lines) {
    AddIfNotEmpty(lines, customer.sName);
    AddIfNotEmpty(lines, customer.sCompany);
    AddIfNotEmpty(lines, customer.sAddress1);
    AddIfNotEmpty(lines, customer.sAddress2);
    // For a country outside the default list, postcode, town fields and county share one line, and
    // the country is added whatever countryMode says.
    if (euAddressForm && !CountryInList(customer.sCountry, kDefaultCountryList)) {
        AddIfNotEmpty(lines, JoinNonEmptyWithSpaces(customer.sPostCode, customer.sAddress3,
                                                    customer.sAddress4, customer.sCounty));
        AddIfNotEmpty(lines, customer.sCountry);
        return;
    }
    AddIfNotEmpty(lines, customer.sAddress3);
    // The same text in both fields is printed once.
    if (customer.sAddress4 != customer.sAddress3)
        AddIfNotEmpty(lines, customer.sAddress4);
    AddIfNotEmpty(lines, customer.sCounty);
    AddIfNotEmpty(lines, customer.sPostCode);
    CString country = customer.sCountry;
    country.MakeUpper();
    country.Trim();
    bool leaveOut = false;
    // Mode 0 keeps the country. Mode 1 leaves it out if it contains KING, as United Kingdom does,
    // and mode 2 also for exactly UK or GB. The test uses a trimmed upper-case copy, so " gb "
    // matches too, while the address shows the text as stored.
    if (countryMode != 0)
        leaveOut = country.Find("KING") >= 0 || (countryMode == 2 && (country == "UK" || country == "GB"));
    if (!leaveOut)
        AddIfNotEmpty(lines, customer.sCountry);
}

bool ReadOrderSubstData(long nOrderSeq, OrderSubstRecord& record, int countryMode, const CString& extraFilter,
                        const std::vector<CViewField*>& viewFields, bool pricesIncludeVAT, bool euAddressForm,
                        int currentView, CDatabase* database) {
    bool found = false;
    RunReported(kOrderSubstRecordTitle, [&] {
        SetErrorStep(-135);
        CPtrArray fields;
        for (CViewField* field : viewFields)
            fields.Add(field);
        CSubstData rs(database);
        // extraFilter follows the order number directly, so it has to be empty or begin with AND.
        rs.m_strFilter.Format("[TOrder].[nOrderSeq] = %d %s", static_cast<int>(nOrderSeq), extraFilter);
        rs.m_strSort = "TOrderLine.nOrderLineSeq";
        // A filter that names TProductMain or TProductMinor needs those tables in the query, and
        // this has to be settled before Open.
        if (rs.m_strFilter.Find("TProduct") >= 0)
            rs.m_bWithProducts = TRUE;
        rs.Open();
        // Leaves only the lambda: found stays false, and the trim below still runs.
        if (rs.IsEOF())
            return;
        found = true;
        record.OrderSeq = nOrderSeq;
        ReadOrder(rs, record, countryMode, fields, pricesIncludeVAT, euAddressForm, currentView);
        // Starts on the row ReadOrder has just read, as that row is also the first order line.
        for (; !rs.IsEOF(); rs.MoveNext())
            ReadLine(rs, record, pricesIncludeVAT);
    });
    // Makes an email of nothing but spaces empty, which the test in LoadOrderSubstData relies on.
    record.Invoice.sEmail.Trim();
    return found;
}

// False means either that no order was found or that it has no invoice email; in the second case
// the record has been filled all the same.
bool LoadOrderSubstData(long nOrderSeq, OrderSubstRecord& record, int countryMode, const CString& extraFilter,
                        const std::vector<CViewField*>& viewFields, bool pricesIncludeVAT, bool euAddressForm,
                        int currentView, CDatabase* database) {
    return ReadOrderSubstData(nOrderSeq, record, countryMode, extraFilter, viewFields, pricesIncludeVAT,
                              euAddressForm, currentView, database) &&
           !record.Invoice.sEmail.IsEmpty();
}
