#include "Main/channels/XCartImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/DelimitedFileReader.h"
#include "Platform/Afx/CRuntime.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The columns of the newest layout, which every file is mapped onto.
enum Column : int {
    kOrderId,
    kProductId,
    kProductCode,
    kProduct,
    kProductOptions,
    kPrice,
    kAmount,
    kLogin,
    kTotal,
    kDiscount,
    kCoupon,
    kCouponDiscount,
    kShippingId,
    kShippingMethod,
    kTracking,
    kShippingCost,
    kTax,
    kDate,
    kStatus,
    kPaymentMethod,
    kFlag,
    kNotes,
    kDetails,
    kNotes2,
    kBlank,
    kCustomerTitle,
    kCustomerFirstName,
    kCustomerLastName,
    kBCompany,
    kBTitle,
    kBFirstName,
    kBLastName,
    kBAddress1,
    kBAddress2,
    kBCity,
    kBState,
    kBCountry,
    kBZipCode,
    kSTitle,
    kSFirstName,
    kSLastName,
    kSAddress1,
    kSAddress2,
    kSCity,
    kSState,
    kSCountry,
    kSZipCode,
    kPhone,
    kFax,
    kUrl,
    kEmail,
    kNotes3,
    kWcode,
    kCostPrice,
    kColumns,
};

constexpr const char* kColumnNames[kColumns] = {"orderid",
                                                "productid",
                                                "productcode",
                                                "product",
                                                "product_options",
                                                "price",
                                                "amount",
                                                "login",
                                                "total",
                                                "discount",
                                                "coupon",
                                                "coupon_discount",
                                                "shippingid",
                                                "shipping_method",
                                                "tracking",
                                                "shipping_cost",
                                                "tax",
                                                "date",
                                                "status",
                                                "payment_method",
                                                "flag",
                                                "notes",
                                                "details",
                                                "notes2",
                                                "blank",
                                                "customer_title",
                                                "customer_firstname",
                                                "customer_lastname",
                                                "b_company",
                                                "b_title",
                                                "b_firstname",
                                                "b_lastname",
                                                "b_address1",
                                                "b_address2",
                                                "b_city",
                                                "b_state",
                                                "b_country",
                                                "b_zipcode",
                                                "s_title",
                                                "s_firstname",
                                                "s_lastname",
                                                "s_address1",
                                                "s_address2",
                                                "s_city",
                                                "s_state",
                                                "s_country",
                                                "s_zipcode",
                                                "phone",
                                                "fax",
                                                "url",
                                                "email",
                                                "notes3",
                                                "wcode",
                                                "costp"};

// The older layouts' cost column is named "costprice" by the export; the header written here
// gives it the newest layout's name, so that the cost price is read from all three alike.
constexpr int kLayoutC = 54;
constexpr int kLayoutA = 53;
constexpr int kLayoutB = 47;

// The item values of one row, in the order the item columns are read.
enum Item : int {
    kItemId,
    kItemCode,
    kItemTitle,
    kItemPrice,
    kItemAmount,
    kItemNotes3,
    kItemWcode,
    kItemCost
};

bool HasAny(const CString& upper, const char* letters) {
    for (const char* letter = letters; *letter; ++letter)
        if (upper.Find(*letter) >= 0)
            return true;
    return false;
}

// Title, first name and last name, a blank after each one that is there.
CString JoinName(const CString& title, const CString& first, const CString& last) {
    CString name;
    if (!title.IsEmpty())
        name += title + " ";
    if (!first.IsEmpty())
        name += first + " ";
    return name + last;
}

// The export breaks a field onto lines of its own. Read as the text of the lines, each ended by a
// line end: every line end followed by two blanks and "&quot;" becomes a quote, then every
// "&quot;" and the line end after it; then a line end followed by two blanks, the rest of that
// line and its own line end become a quote each, so that the line after it joins on too. This
// gives the lines of that text one at a time, holding only the lines being joined.
class ContinuationLines {
public:
    // The next line of the repaired text; ended: a line end follows it.
    bool Next(const WorkLineSource& source, CString& line, bool& ended) {
        m_pSource = &source;
        if (!NextQuoteEnded(line, ended))
            return false;
        while (ended) {
            CString piece;
            bool pieceEnded = false;
            if (!NextQuoteEnded(piece, pieceEnded))
                break;
            if (!pieceEnded || !piece.str().starts_with("  ")) {
                m_Joined.Keep(std::move(piece), pieceEnded);
                break;
            }
            line += "\"";
            line += piece.Mid(2);
            line += "\"";
            if (!NextQuoteEnded(piece, pieceEnded)) {
                ended = false;
                break;
            }
            line += piece;
            ended = pieceEnded;
        }
        return true;
    }

private:
    // A line read ahead and given back.
    struct Ahead {
        CString line;
        bool ended = true;
        bool held = false;
        void Keep(CString&& text, bool textEnded) {
            line = std::move(text);
            ended = textEnded;
            held = true;
        }
        bool Take(CString& text, bool& textEnded) {
            if (!held)
                return false;
            held = false;
            text = std::move(line);
            textEnded = ended;
            return true;
        }
    };
    // A line that ends in "&quot;" takes the next one on, the two joined by a quote; the last
    // line of the file so joined has no line end after it.
    bool NextQuoteEnded(CString& line, bool& ended) {
        if (m_Joined.Take(line, ended))
            return true;
        if (!NextQuoteStarted(line))
            return false;
        ended = true;
        while (line.str().ends_with(kQuot)) {
            line = line.Left(line.GetLength() - static_cast<int>(kQuot.size())) + "\"";
            CString next;
            if (!NextQuoteStarted(next)) {
                ended = false;
                break;
            }
            line += next;
        }
        return true;
    }
    // A line that starts with two blanks and "&quot;" joins the one before it with a quote.
    bool NextQuoteStarted(CString& line) {
        if (!NextRaw(line))
            return false;
        CString next;
        while (NextRaw(next)) {
            if (!next.str().starts_with(kBrokenQuote)) {
                m_Raw.Keep(std::move(next), true);
                break;
            }
            line += "\"";
            line += next.Mid(static_cast<int>(kBrokenQuote.size()));
        }
        return true;
    }
    bool NextRaw(CString& line) {
        bool ended = true;
        return m_Raw.Take(line, ended) || (*m_pSource)(line);
    }

    static constexpr std::string_view kQuot = "&quot;";
    static constexpr std::string_view kBrokenQuote = "  &quot;";
    const WorkLineSource* m_pSource = nullptr;
    Ahead m_Raw;
    Ahead m_Joined;
};

} // namespace

CString CXCartImport::LayoutHeader(int columns) {
    CString header;
    for (int i = 0; i < kColumns; ++i) {
        if (columns != kLayoutC && i == kBlank)
            continue;
        if (columns == kLayoutB && (i == kBTitle || i == kBFirstName || i == kBLastName || i == kSTitle ||
                                    i == kSFirstName || i == kSLastName))
            continue;
        header += (header.IsEmpty() ? "" : ",") + CString(kColumnNames[i]);
    }
    return header;
}

// A first line of 41 to 47 fields is the oldest layout, one of 50 or 53 the middle one, and any
// other the newest.
int CXCartImport::LayoutOf(long fields) {
    if (fields >= 41 && fields <= kLayoutB)
        return kLayoutB;
    if (fields == 50 || fields == kLayoutA)
        return kLayoutA;
    return kLayoutC;
}

ChannelImportParameters CXCartImport::ImportParameters() {
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("XCart Import Base");
    parameters.separator = ',';
    parameters.expectedHeader = LayoutHeader(kLayoutC);
    parameters.keyColumn = "orderid";
    parameters.keepQuotesInRewrite = true;
    parameters.layouts = {{kColumns, CString()}};
    parameters.grouping = true;
    parameters.itemColumns = {kProductId + 1, kProductCode + 1, kProduct + 1, kPrice + 1,
                              kAmount + 1,    kNotes3 + 1,      kWcode + 1,   kCostPrice + 1};
    parameters.replaceNbsp = true;
    return parameters;
}

CXCartImport::CXCartImport(const OrderImporterValues& values)
    : CChannelFileImport(ImportParameters(), values) {
    RunReported(Parameters().title, [&] {
        SetErrorStep(-1);
        m_Settings = XCartSettings::Load(m_nSettingsNumber);
    });
}

bool CXCartImport::PrepareWorkFile(const CString& copy, const CString& second) {
    CString fileName = m_strFilePath;
    const int slash = std::max(fileName.ReverseFind('/'), fileName.ReverseFind('\\'));
    if (slash >= 0)
        fileName = fileName.Mid(slash + 1);
    const std::optional<CString> prefix = m_Settings.OrderPrefix(fileName);
    if (!prefix) {
        CString line;
        line.Format("No order prefix of the %s options matches the file name %s: nothing is imported",
                    OrderTypeName(), fileName);
        g_Log.AddLine(line);
        return false;
    }
    m_strPrefix = *prefix;

    long fields = 0;
    {
        CDelimitedFileReader reader('"', true, ',', true);
        if (reader.Open(copy, 0, false))
            fields = reader.GetHeaderFieldCount();
    }
    const CString header = LayoutHeader(LayoutOf(fields));
    return CopyEditedWorkLines(copy, second, RebuildLines(header));
}

WorkLineEdit CXCartImport::RebuildLines(const CString& header) {
    auto continuations = std::make_shared<ContinuationLines>();
    return [continuations, header, headed = false](const WorkLineSource& next, CString& line) mutable {
        if (!headed) {
            headed = true;
            line = header;
            return true;
        }
        bool ended = true;
        if (!continuations->Next(next, line, ended))
            return false;
        // The text's last piece, without a line end, stays as it is; an empty one is no line.
        if (!ended)
            return !line.IsEmpty();
        line.TrimLeft(" ");
        return true;
    };
}

// The product's options join the title read just before them.
void CXCartImport::ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) {
    CChannelFileImport::ReadRowField(field, storeAtOwnPosition, fieldNumber);
    CStringArray& row = RowFields();
    if (fieldNumber == kProductOptions + 1 && !field.IsEmpty() && row.GetSize() > ColumnCount()) {
        CString& title = row[row.GetSize() - 1];
        title = StripQuotes(title) + "-" + StripQuotes(field);
    }
}

bool CXCartImport::IsPaid() {
    CString status = Field(kStatus);
    status.MakeUpper();
    return !HasAny(status, "QFID");
}

bool CXCartImport::IsShipped() const {
    CString status = Field(kStatus);
    status.MakeUpper();
    return status.Find('C') >= 0;
}

CString CXCartImport::SalesNumber() const {
    return m_strPrefix + Field(kOrderId);
}

CString CXCartImport::FallbackInvoiceNumber() {
    return SalesNumber();
}

void CXCartImport::FillCustomer(long type) {
    const bool invoice = type == kCustomerInvoice;
    CString name = invoice ? JoinName(Field(kBTitle), Field(kBFirstName), Field(kBLastName))
                           : JoinName(Field(kSTitle), Field(kSFirstName), Field(kSLastName));
    if (name.IsEmpty())
        name = JoinName(Field(kCustomerTitle), Field(kCustomerFirstName), Field(kCustomerLastName));
    CStringArray& slot = m_arrCustomer;
    slot[kCustName] = name;
    slot[kCustTel] = Field(kPhone);
    slot[kCustEmail] = Field(kEmail);
    slot[kCustBuyerID] = Field(kEmail);
    slot[kCustAddress1] = Field(invoice ? kBAddress1 : kSAddress1);
    slot[kCustAddress2] = Field(invoice ? kBAddress2 : kSAddress2);
    slot[kCustAddress3] = Field(invoice ? kBCity : kSCity);
    slot[kCustCounty] = Field(invoice ? kBState : kSState);
    slot[kCustPostCode] = Field(invoice ? kBZipCode : kSZipCode);
    slot[kCustCountry] = CountryNameFromCode(Field(invoice ? kBCountry : kSCountry));
    slot[kCustCompany] = invoice || Field(kSZipCode) == Field(kBZipCode) ? Field(kBCompany) : CString();
}

void CXCartImport::FillOrder() {
    const bool paid = IsPaid();
    const bool shipped = IsShipped();
    const CString date = NormaliseDate(Field(kDate));
    const CString typeName = OrderTypeName();
    const CString salesNum = SalesNumber();
    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = typeName;
    slot[kOrderSalesNum] = salesNum;
    slot[kOrderTransactionID] = salesNum;
    slot[kOrderOrderID] = salesNum;
    slot[kOrderListedOn] = m_strPrefix.IsEmpty() ? typeName : typeName + ":" + m_strPrefix;
    slot[kOrderGrandTotal] = Field(kTotal);
    slot[kOrderTotalTax] = Field(kTax);
    slot[kOrderInsurance] = "0.0";
    slot[kOrderInsuranceTax] = "0.0";
    slot[kOrderFees] = "0.0";
    slot[kOrderPaymentMethod] = Field(kPaymentMethod);
    slot[kOrderOrderDate] = date;
    slot[kOrderCheckoutDate] = date;
    slot[kOrderInvoiceDate] = date;
    slot[kOrderPaymentDate] = paid ? date : CString();
    slot[kOrderDispatchDate] = shipped ? date : CString();
    slot[kOrderFeedbackLeft] = Field(kBlank);
    slot[kOrderFeedbackReceived] = Field(kNotes2);
    slot[kOrderNotes] = Field(kNotes);
    slot[kOrderShippingInstructions] = m_Settings.notesAsShipping ? Field(kDetails) : CString();
    slot[kOrderPostalService] = Field(kShippingMethod);
    slot[kOrderCurrency] = m_strImportCurrency;
    slot[kOrderPaymentStatus] = paid ? "10" : "6";
    slot[kOrderShippedStatus] = shipped ? "1" : "0";
    slot[kOrderTotalItems] = "0";

    // The order's rate from its total and tax, snapped to the rates there have been; an order
    // without tax has its prices with VAT at the import's rate.
    Totals& t = m_Totals;
    t = Totals();
    t.pricesIncludeTax = Field(kTax).IsEmpty();
    t.rate = m_dVatPercentage;
    if (!t.pricesIncludeTax) {
        const double tax = ParseAmount(StripCurrencySymbol(Field(kTax)));
        const double total = ParseAmount(StripCurrencySymbol(Field(kTotal)));
        // A total that is all tax has no rate of its own.
        const double net = total - tax;
        const double r = net != 0 ? RoundMoney(tax * 100 / net + 0.005) : 0;
        if (r < 2.0)
            t.rate = m_dVatPercentage;
        else if (r < 9.0)
            t.rate = 5.0;
        else if (r < 16.0)
            t.rate = 15.0;
        else if (r < 18.5)
            t.rate = 17.5;
        else
            t.rate = 20.0;
    }
}

bool CXCartImport::WriteLines(long orderSeq) {
    Totals& t = m_Totals;
    const bool shipped = IsShipped();
    // Each line's pair of product values goes two columns further on, the last pair held at
    // C49 and C50.
    long giftColumn = std::clamp(m_Settings.firstGiftColumn, 1L, 49L);
    bool gifts = false;
    for (int i = 0; i < kCustomValueSlots; ++i)
        m_arrCustomValues[i].Empty();
    const int perRow = ItemColumnCount();
    for (int first = 0; first + perRow <= ItemValueCount(); first += perRow) {
        auto item = [&](int entry) -> const CString& { return ItemValue(first + entry); };
        if (item(kItemId).IsEmpty())
            break;
        const long quantity = QuantityOf(item(kItemAmount), ItemColumnName(kItemAmount));
        t.items += quantity;
        long long price = AmountPence(item(kItemPrice), ItemColumnName(kItemPrice));
        CString title = item(kItemTitle);
        if (m_Settings.useGifts) {
            if (!item(kItemNotes3).IsEmpty() || !item(kItemWcode).IsEmpty()) {
                m_arrCustomValues[giftColumn] = item(kItemNotes3);
                m_arrCustomValues[giftColumn + 1] = item(kItemWcode);
                gifts = true;
            }
            giftColumn = std::min(giftColumn + 2, 49L);
        } else if (!item(kItemNotes3).IsEmpty()) {
            title += "(" + item(kItemNotes3) + ")";
        }
        const double costPrice = item(kItemCost).IsEmpty() ? -1.0 : AfxAtof(item(kItemCost));

        long long unitVat = 0;
        if (t.rate != 0 && t.pricesIncludeTax) {
            const long long net =
                RoundNearest(static_cast<double>(price) * 10000.0 / static_cast<double>(VatDivisor(t.rate)));
            unitVat = price - net;
            price = net;
        } else if (t.rate != 0) {
            unitVat = static_cast<long long>(static_cast<double>(price) * t.rate / 100.0);
        }
        const long long total = quantity * price;
        t.goods += total;
        t.linesVat += quantity * unitVat;
        if (quantity > 0)
            ++t.lines;

        ClearLineSlots();
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = item(kItemId);
        slot[kLineSKU] = item(kItemCode);
        slot[kLineItemTitle] = title;
        slot[kLineQty] = item(kItemAmount);
        slot[kLinePrice] = PenceText(price);
        slot[kLineTotal] = PenceText(total);
        slot[kLineTax] = PenceText(unitVat);
        slot[kLineVAT] = RateText(t.rate);
        slot[kLinePnP] = "0.00";
        slot[kLinePnPTax] = "0.00";
        slot[kLineShipped] = shipped ? item(kItemAmount) : CString("0");
        slot[kLineOrderSeq] = FormatLongText(orderSeq);
        if (!WriteProductLine(costPrice))
            return false;
    }
    if (!gifts)
        return true;
    m_arrCustomValues[0] = FormatLongText(orderSeq);
    return WriteCustomValues() != -1;
}

// The order's VAT as the file states it, with the postage taking what the goods' lines leave of
// it; the remainder (handling, discounts, rounding) on the goods or on the goods' VAT.
void CXCartImport::FillTotals() {
    Totals& t = m_Totals;
    const long long shipping = AmountPence(Field(kShippingCost), ColumnName(kShippingCost));
    t.postage = std::max(shipping, 0LL);
    t.vat = RoundNearest(RoundMoney(AfxAtof(Field(kTax))) * 100);
    const long long linesVat = std::max(t.linesVat, 0LL);
    t.postageVat = t.postage > 0 && t.vat > linesVat ? t.vat - linesVat : 0;
    long long goodsVat = t.vat - t.postageVat;
    const long long remainder = AmountPence(Field(kTotal), ColumnName(kTotal)) - t.postage - t.vat - t.goods;
    if (m_nTaxModel == 0) {
        t.goods += remainder;
    } else {
        goodsVat += remainder;
        t.vat += remainder;
    }
    CStringArray& slot = m_arrOrder;
    slot[kOrderTotalItems] = FormatLongText(t.items);
    slot[kOrderSubTotal] = PenceText(t.goods);
    slot[kOrderSubTotalTax] = PenceText(goodsVat);
    slot[kOrderTotalPnP] = PenceText(t.postage);
    slot[kOrderTotalPnPTax] = PenceText(t.postageVat);
    slot[kOrderTotalTax] = PenceText(t.vat);
}

bool CXCartImport::AfterFinalWrite(long orderSeq) {
    DistributePostage(orderSeq, static_cast<double>(m_Totals.postage) * 0.01,
                      static_cast<double>(m_Totals.postageVat) * 0.01, m_Totals.lines);
    return true;
}
