/*
 * Turns each row of a tab-separated marketplace report into one paid or unpaid order with a single
 * line. The work file is first stripped of quotes and of any text before the header, then
 * CleanFields tidies the prices and may convert euros to pounds. FillCustomer decides whether VAT
 * is split, FillOrder uses that to work out the net and VAT pence, and WriteLines puts the same
 * amounts on the line. The members holding these results make that order of calls necessary.
 */
#include "Main/channels/PlayTradeImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Main/channels/PlayTradeOptions.h"
#include "Platform/Afx/CRuntime.h"

#include <cmath>

namespace {

// File positions counted from zero. kColumnNames is matched to them by position, so both must
// change together.
enum Column : int {
    kPaymentsStatus,
    kOrderId,
    kItemName,
    kListingId,
    kSku,
    kPriceGbp,
    kPriceEuro,
    kPurchaseDate,
    kBuyerEmail,
    kBuyerName,
    kRecipientName,
    kShipAddress1,
    kShipAddress2,
    kShipCity,
    kShipPostcode,
    kShipCountry,
    kExchangeRate,
    kSaleValueGbp,
    kSaleValueEuro,
    kFeesGbp,
    kFeesEuro,
    kProceedsGbp,
    kProceedsEuro,
    kDispatched,
    kDeliveryService,
    kNa1,
    kNa2,
    kColumns,
};

constexpr const char* kColumnNames[kColumns] = {"payments-status",
                                                "order-id",
                                                "item-name",
                                                "listing-id",
                                                "sku",
                                                "delivered-price-gbp",
                                                "delivered-price-euro",
                                                "purchase-date",
                                                "buyer-email",
                                                "buyer-name",
                                                "recipient-name",
                                                "ship-address-1",
                                                "ship-address-2",
                                                "ship-city",
                                                "ship-postcode",
                                                "ship-country",
                                                "exchange-rate",
                                                "sale-value-gbp",
                                                "sale-value-euro",
                                                "playtrade-fees-gbp",
                                                "playtrade-fees-euro",
                                                "proceeds-gbp",
                                                "proceeds-euro",
                                                "dispatched",
                                                "delivery-service",
                                                "NA1",
                                                "NA2"};

constexpr const char* kPound = "\xC2\xA3";
constexpr const char* kEuro = "\xE2\x82\xAC";

CString TwoDecimals(double value) {
    CString text;
    text.Format("%.2f", value);
    return text;
}

} // namespace

CString CPlayTradeImport::ReportHeader() {
    CString header;
    for (int i = 0; i < kColumns; ++i)
        header += (i > 0 ? "\t" : "") + CString(kColumnNames[i]);
    return header;
}

ChannelImportParameters CPlayTradeImport::ImportParameters() {
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("PlayTrade Import Base");
    parameters.separator = '\t';
    parameters.expectedHeader = ReportHeader();
    parameters.keyColumn = "order-id";
    // CleanReportLines has already removed every double quote, so there are none to keep.
    parameters.keepQuotesInRewrite = false;
    parameters.layouts = {{kColumns, CString()}};
    return parameters;
}

// The VAT split settings are read once here, while the conversion switch is read in ReadSettings.
// The read runs inside RunReported under this importer's title.
CPlayTradeImport::CPlayTradeImport(const OrderImporterValues& values)
    : CChannelFileImport(ImportParameters(), values) {
    RunReported(Parameters().title, [&] {
        SetErrorStep(-1);
        ReadVatSplitSettings(PlayTradeSettings::VatNames());
    });
}

// The header row starts at "payments-status"; a double quote is no quote in these reports, so
// every one goes and a tab always separates.
bool CPlayTradeImport::PrepareWorkFile(const CString& copy, const CString& second) {
    return CopyEditedWorkLines(copy, second, CleanReportLines());
}

// Each call returns an edit with its own header flag, so a fresh one is needed for every file. The
// edit returns false once the source has no more lines.
WorkLineEdit CPlayTradeImport::CleanReportLines() {
    return [header = true](const WorkLineSource& next, CString& line) mutable {
        if (!next(line))
            return false;
        line.Remove('"');
        // Empty lines do not use up the flag, so the first line with text is taken as the header.
        // Whatever stands before "payments-status" on it is cut; if the name is absent or already
        // first, the line stays as it is.
        if (header && !line.IsEmpty()) {
            const int start = line.Find(kColumnNames[kPaymentsStatus]);
            if (start > 0)
                line = line.Mid(start);
            header = false;
        }
        return true;
    };
}

void CPlayTradeImport::ReadSettings() {
    m_bConvertToGbp = PlayTradeSettings::LoadConvertToGbp(m_nSettingsNumber);
}

// A text that is no number is left as it came, for the order's check to refuse it by name.
void CPlayTradeImport::CleanFields() {
    CChannelFileImport::CleanFields();
    CStringArray& row = RowFields();
    const auto number = [&](int column) { return IsNumberValue(row[column]); };
    // A row with a sku has its prices as amounts; one without keeps them as written.
    if (!row[kSku].IsEmpty()) {
        // An amount such as "12.5" becomes "12.50"; empty fields are passed over.
        for (int column : {kPriceGbp, kPriceEuro})
            if (!row[column].IsEmpty() && number(column))
                row[column] = TwoDecimals(AfxAtof(row[column]));
    }
    const double rate = AfxAtof(row[kExchangeRate]);
    // Converts only when the rate is a positive number and the euro price is not unreadable text.
    // A price of 10.00 euros at 0.85 becomes 8.50 pounds. The euro field is then emptied, so
    // FillOrder sees a pound price.
    if (m_bConvertToGbp && rate > 0 && number(kExchangeRate) &&
        (row[kPriceEuro].IsEmpty() || number(kPriceEuro))) {
        row[kPriceGbp] = TwoDecimals(AfxAtof(row[kPriceEuro]) * rate);
        row[kPriceEuro].Empty();
    }
}

// The words are looked for anywhere in the upper-cased status, so "Authorised" is caught by
// "AUTHORISE". Any status without one of them, an empty one included, counts as paid.
bool CPlayTradeImport::IsPaid() {
    CString status = Field(kPaymentsStatus);
    status.MakeUpper();
    for (const char* unpaid : {"CANCELLED", "PENDING", "AUTHORISE", "REFUNDED"})
        if (status.Find(unpaid) >= 0)
            return false;
    return true;
}

// Only a capital Y is dispatched.
bool CPlayTradeImport::IsDispatched() const {
    return Field(kDispatched) == "Y";
}

void CPlayTradeImport::FillCustomer(long type) {
    CStringArray& slot = m_arrCustomer;
    slot[kCustName] = Field(kRecipientName);
    slot[kCustEmail] = Field(kBuyerEmail);
    slot[kCustAddress1] = Field(kShipAddress1);
    slot[kCustAddress2] = Field(kShipAddress2);
    slot[kCustAddress3] = Field(kShipCity);
    slot[kCustPostCode] = Field(kShipPostcode);
    slot[kCustCountry] = Field(kShipCountry);
    // The buyer's e-mail stands in when the report gives no buyer name.
    slot[kCustBuyerID] = Field(kBuyerName).IsEmpty() ? Field(kBuyerEmail) : Field(kBuyerName);
    // Asked for the invoice customer only and kept for FillOrder, so that customer has to be
    // filled first; otherwise the answer of an earlier row would still apply.
    if (type == kCustomerInvoice)
        m_bSplit = ShouldSplitVat(1);
}

// Checks the numbers it depends on, picks the currency, and leaves m_nNet, m_nVat and
// m_bVatTakenOut for WriteLines.
void CPlayTradeImport::FillOrder() {
    const auto check = [&](int column) { CheckNumberField(Field(column), ColumnName(column)); };
    if (m_bConvertToGbp)
        check(kExchangeRate);
    const bool converting = m_bConvertToGbp && AfxAtof(Field(kExchangeRate)) > 0;
    check(kPriceGbp);
    check(kFeesGbp);
    // A pound price above zero decides the currency; otherwise the euro price is used and the
    // order is in euros.
    const bool pounds = AfxAtof(Field(kPriceGbp)) > 0;
    // The euro price counts when it is the price, or the one converted.
    if (!pounds || converting)
        check(kPriceEuro);
    const long long gross = TruncatedPence(Field(pounds ? kPriceGbp : kPriceEuro));
    m_bVatTakenOut = m_dVatPercentage > 0 && m_bSplit;
    // The price includes VAT, which is taken out only with a positive percentage and a split
    // decided in FillCustomer. VAT is what remains after the net amount, so both always add up to
    // the gross: a net of 1000 from 1200 pence leaves 200.
    m_nNet = m_bVatTakenOut ? NetOf(gross, VatDivisor(m_dVatPercentage)) : gross;
    m_nVat = gross - m_nNet;

    const bool paid = IsPaid();
    const bool dispatched = IsDispatched();
    const CString date = NormaliseDate(Field(kPurchaseDate));
    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = OrderTypeName();
    slot[kOrderSalesNum] = Field(kOrderId);
    slot[kOrderTransactionID] = Field(kOrderId);
    slot[kOrderOrderID] = Field(kOrderId);
    slot[kOrderGrandTotal] = PenceText(gross);
    slot[kOrderSubTotal] = PenceText(m_nNet);
    slot[kOrderSubTotalTax] = PenceText(m_nVat);
    slot[kOrderTotalTax] = PenceText(m_nVat);
    slot[kOrderTotalPnP] = "0.00";
    slot[kOrderTotalPnPTax] = "0.00";
    slot[kOrderInsurance] = "0.00";
    slot[kOrderInsuranceTax] = "0.00";
    slot[kOrderPaymentMethod] = kTradingName;
    slot[kOrderListedOn] = kTradingName;
    slot[kOrderOrderDate] = date;
    slot[kOrderCheckoutDate] = date;
    slot[kOrderInvoiceDate] = date;
    // Payment and dispatch have no dates of their own here, so the purchase date serves for each
    // that applies and the slot stays empty otherwise.
    slot[kOrderPaymentDate] = paid ? date : CString();
    slot[kOrderDispatchDate] = dispatched ? date : CString();
    slot[kOrderPostalService] = Field(kDeliveryService);
    slot[kOrderCurrency] = pounds ? kPound : kEuro;
    slot[kOrderPaymentStatus] = paid ? "10" : "6";
    slot[kOrderShippedStatus] = dispatched ? "1" : "0";
    slot[kOrderTotalItems] = "0";
    // The sign is dropped, so fees of -1.50 and 1.50 are both stored as "1.50".
    slot[kOrderFees] = TwoDecimals(std::fabs(AfxAtof(Field(kFeesGbp))));
}

// Needs FillOrder to have run for the same row. The quantity is fixed at 1, so unit price and line
// total are equal, and the VAT rate stays empty when no VAT was taken out.
bool CPlayTradeImport::WriteLines(long orderSeq) {
    ClearLineSlots();
    CStringArray& slot = m_arrOrderLine;
    slot[kLineItemID] = Field(kListingId);
    slot[kLineItemTitle] = Field(kItemName);
    slot[kLineSKU] = Field(kSku);
    slot[kLineQty] = "1";
    slot[kLinePrice] = PenceText(m_nNet);
    slot[kLineTotal] = PenceText(m_nNet);
    slot[kLineTax] = PenceText(m_nVat);
    slot[kLineVAT] = m_bVatTakenOut ? RateText(m_dVatPercentage) : CString();
    slot[kLineShipped] = IsDispatched() ? "1" : "0";
    slot[kLineOrderSeq] = FormatLongText(orderSeq);
    return WriteProductLine();
}

// The amounts were final in FillOrder, as a row has just one line; only the item count remains to
// be set.
void CPlayTradeImport::FillTotals() {
    m_arrOrder[kOrderTotalItems] = "1";
}

CString CPlayTradeImport::FallbackInvoiceNumber() {
    return Field(kOrderId);
}
