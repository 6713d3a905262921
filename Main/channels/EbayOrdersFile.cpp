// The downloaded-orders file: the fetched orders in the 40-column sales-record layout that the
// eBay file importer reads, UTF-8 with CR LF line ends.
#include "Main/channels/EbayTradingApi.h"

#include "Common/Settings/LogFile.h"
#include "Platform/Afx/String.h"

#include <cstdio>
#include <unistd.h>

namespace {

// The 40 names stand in the order in which the row builders below append their fields. A column
// added or moved here needs the same change in LineRow, SummaryRow and OrderColumns.
constexpr const char* kHeader =
    "Sales Record Number,User Id,Buyer Full name,Buyer Phone Number,Buyer Email,Buyer Address 1,"
    "Buyer Address 2,Buyer Town/City,Buyer County,Buyer Postcode,Buyer Country,Item Number,Item Title,"
    "Custom Label,Quantity,Sale Price,Included VAT Rate,Postage and Pack,Insurance,Total Price,"
    "Payment Method,Sale Date,Checkout Date,Paid on Date,Dispatch Date,Invoice date,Invoice number,"
    "Feedback left,Feedback received,Notes to yourself,Listed On,Sold On,PayPal Transaction ID,"
    "Postage Service,Transaction ID,Order ID,Private Notes,Variation Details,Product Reference ID,Dummy";

void LogWithPath(const char* format, const std::string& path) {
    CString line;
    line.Format(format, path.c_str());
    g_Log.AddLine(line);
}

// The carrier of the line, else the order's service, as the service list names it.
std::string PostageServiceName(const EbayOrderRecord& order, const EbayTransactionRecord& line) {
    const std::string& code =
        line.ShippingCarrierUsed.empty() ? order.ShippingService : line.ShippingCarrierUsed;
    // An empty code is returned as it is, without asking the service list, and leaves the column
    // blank.
    if (code.empty())
        return code;
    return g_EbayShippingServices.Describe(code);
}

// Without a dash find gives npos and the whole text is kept: "1234-5678" gives "1234", "1234"
// stays "1234".
std::string BeforeDash(const std::string& text) {
    return text.substr(0, text.find('-'));
}

// Order ids since 2019 read "24-07558-27052": three groups of digits, the id a retailer looks the
// order up by. The older ones were "ItemID-TransactionID", of which the item number is kept.
bool IsThreePartOrderId(const std::string& id) {
    int dashes = 0;
    // Starting as a dash makes a leading dash fail the same test as two dashes in a row. A
    // trailing one is caught by the final test. "24-07558-27052" has two dashes and ends in a
    // digit, so it passes; "1234-5678" has one and does not. The lengths of the groups are not
    // checked.
    char previous = '-';
    for (const char c : id) {
        if (c == '-') {
            if (previous == '-')
                return false;
            ++dashes;
        } else if (c < '0' || c > '9') {
            return false;
        }
        previous = c;
    }
    return dashes == 2 && previous != '-';
}

// Column 36: a line row keeps the item number of an older dashed id and leaves an undashed one
// (a combined order's) to the summary row.
std::string OrderIdColumn(const std::string& id, bool summary) {
    if (IsThreePartOrderId(id))
        return id;
    // For the id "1234-5678" a line row gives "1234" and the summary row nothing; for "9876" the
    // summary row gives "9876" and the line rows nothing. Three-part ids have already been
    // returned whole for both kinds of row.
    const bool dashed = id.find('-') != std::string::npos;
    if (summary)
        return dashed ? std::string() : id;
    return dashed ? BeforeDash(id) : std::string();
}

// Orders without a sales record number are keyed by their order id, so that two of them are never
// read as one.
std::string RecordKey(const EbayOrderRecord& order) {
    // A sales record number of 0 stands for none. If the order id is empty as well, the key is
    // "0".
    if (order.SellingManagerSalesRecordNumber == 0 && !order.OrderID.empty())
        return order.OrderID;
    return CEbayTradingApi::FormatInteger(order.SellingManagerSalesRecordNumber);
}

// Columns 17 to 33, the same on every row of an order.
std::string OrderColumns(const EbayOrderRecord& order) {
    using Api = CEbayTradingApi;
    std::string row;
    row += Api::QuoteCsvField(Api::FormatMoney(order.SalesTaxPercent, ""), false);
    row += Api::QuoteCsvField(Api::FormatMoney(order.ShippingServiceCost, order.CurrencyID), false);
    row += Api::QuoteCsvField(Api::FormatMoney(order.InsuranceFee, order.CurrencyID), false);
    row += Api::QuoteCsvField(Api::FormatMoney(order.Total, order.CurrencyID), false);
    row += Api::QuoteCsvField(order.PaymentMethod, false);
    row += Api::QuoteCsvField(Api::FormatCsvDate(order.CreatedTime), false);
    row += Api::QuoteCsvField(Api::FormatCsvDate(order.PaidTime), false);
    // The time of payment is written twice, once for the checkout date and once for the date paid.
    row += Api::QuoteCsvField(Api::FormatCsvDate(order.PaidTime), false);
    row += Api::QuoteCsvField(Api::FormatCsvDate(order.ShippedTime), false);
    // Columns 26 to 32, from the invoice date to "Sold On", have no counterpart in the order but
    // must be there to keep the PayPal id in column 33.
    for (int i = 0; i < 7; ++i)
        row += Api::QuoteCsvField("", false);
    row += Api::QuoteCsvField(order.PayPalReferenceID, false);
    return row;
}

std::string LineRow(const EbayOrderRecord& order, const EbayTransactionRecord& line, bool several) {
    using Api = CEbayTradingApi;
    const EbayShippingAddress& address = order.ShippingAddress;
    // Columns 3 to 11 are blank when the order has several lines, because its summary row carries
    // the buyer's details. A single line has no summary row and gives them itself.
    auto buyer = [&](const std::string& value) { return Api::QuoteCsvField(several ? "" : value, false); };
    std::string row = Api::QuoteCsvField(RecordKey(order), false);
    row += Api::QuoteCsvField(order.BuyerUserID, false);
    row += buyer(address.Name) + buyer(address.Phone) + buyer(line.BuyerEmail) + buyer(address.Street1) +
           buyer(address.Street2) + buyer(address.CityName) + buyer(address.StateOrProvince) +
           buyer(address.PostalCode) + buyer(address.CountryName);
    row += Api::QuoteCsvField(BeforeDash(EbayLineKey(line)), false);
    row += Api::QuoteCsvField(line.Title, false);
    row += Api::QuoteCsvField(line.SKU, false);
    row += Api::QuoteCsvField(Api::FormatInteger(line.QuantityPurchased), false);
    row += Api::QuoteCsvField(Api::FormatMoney(line.TransactionPrice, order.CurrencyID), false);
    row += OrderColumns(order);
    row += Api::QuoteCsvField(PostageServiceName(order, line), false);
    row += Api::QuoteCsvField(line.TransactionID, false);
    row += Api::QuoteCsvField(OrderIdColumn(line.OrderID, false), false);
    // The lone comma is the empty column 37. The one at the end of the row separates columns 39
    // and 40, both empty, which brings the row to 40.
    row += ",";
    row += Api::QuoteCsvField(line.VariationDetails, false);
    row += ",\r\n";
    return row;
}

// Needs at least one transaction, as front() is undefined on an empty vector; WriteOrdersCsv calls
// it only for two or more. The email, postage service, transaction id and order id are those of
// the first line.
std::string SummaryRow(const EbayOrderRecord& order, long quantity) {
    using Api = CEbayTradingApi;
    const EbayShippingAddress& address = order.ShippingAddress;
    const EbayTransactionRecord& first = order.Transactions.front();
    std::string row = Api::QuoteCsvField(RecordKey(order), false);
    row += Api::QuoteCsvField(order.BuyerUserID, false);
    for (const std::string* value :
         {&address.Name, &address.Phone, &first.BuyerEmail, &address.Street1, &address.Street2,
          &address.CityName, &address.StateOrProvince, &address.PostalCode, &address.CountryName})
        row += Api::QuoteCsvField(*value, false);
    // Item number, title and label stay empty: the missing item number is what sets a summary row
    // apart from a line row.
    row += Api::QuoteCsvField("", false) + Api::QuoteCsvField("", false) + Api::QuoteCsvField("", false);
    row += Api::QuoteCsvField(Api::FormatInteger(quantity), false);
    row += Api::QuoteCsvField(Api::FormatMoney(order.Subtotal, order.CurrencyID), false);
    row += OrderColumns(order);
    row += Api::QuoteCsvField(PostageServiceName(order, first), false);
    row += Api::QuoteCsvField(first.TransactionID, false);
    row += Api::QuoteCsvField(OrderIdColumn(first.OrderID, true), false);
    row += ",";
    row += Api::QuoteCsvField("", false);
    row += ",\r\n";
    return row;
}

bool WriteAll(std::FILE* file, const std::string& text) {
    return text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

} // namespace

// Inner double quotes become single ones and commas become spaces, so a row can be split at its
// commas without regard to quoting. The text 5" pipe, red is written as "5' pipe  red" with two
// spaces.
std::string CEbayTradingApi::QuoteCsvField(const std::string& text, bool last) {
    std::string value = text;
    for (char& c : value) {
        if (c == '"')
            c = '\'';
        else if (c == ',')
            c = ' ';
    }
    return "\"" + value + (last ? "\"" : "\",");
}

std::string CEbayTradingApi::FormatInteger(long number) {
    return std::to_string(number);
}

// A code without a sign of its own is put directly before the number: 12.5 in CHF gives
// "CHF12.50", in EUR "EUR 12.50". An empty currency gives the bare number, as the VAT rate uses
// it.
std::string CEbayTradingApi::FormatMoney(double amount, const std::string& currency) {
    std::string prefix = currency;
    if (currency == "AUD")
        prefix = "AU $";
    else if (currency == "EUR")
        prefix = "EUR ";
    else if (currency == "CAD")
        prefix = "C $";
    else if (currency == "USD")
        prefix = "$";
    else if (currency == "GBP")
        prefix = "\xC2\xA3"; // the pound sign in UTF-8, as the rest of the file
    char number[64];
    std::snprintf(number, sizeof(number), "%01.2f", amount);
    return prefix + number;
}

// Time 0 means the event has not happened or was not given, and leaves the field empty. Other
// times are shown in the machine's time zone, so the day can differ from the UTC one: 5 March 2024
// becomes "05-Mar-24".
std::string CEbayTradingApi::FormatCsvDate(std::time_t time) {
    if (time == 0)
        return std::string();
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm parts{};
    if (!localtime_r(&time, &parts))
        return std::string();
    // The English month whatever the locale: the importer reads these names.
    char text[16];
    std::snprintf(text, sizeof(text), "%02d-%s-%02d", parts.tm_mday, kMonths[parts.tm_mon],
                  parts.tm_year % 100);
    return text;
}

int CEbayTradingApi::WriteOrdersCsv(const std::string& path) const {
    // Written beside the file and renamed over it, so that a failed write never leaves half a file.
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        LogWithPath("Ebay: Error opening %s to save order details", path);
        return kFileError;
    }
    bool ok = WriteAll(file, std::string(kHeader) + "\r\n\r\n");
    for (const EbayOrderRecord& order : m_orders) {
        if (!ok)
            break;
        // Two lines with quantities 2 and 3 give a summary row with quantity 5 followed by two
        // line rows. One line gives a single full row, and an order without lines writes nothing.
        const bool several = order.Transactions.size() > 1;
        long quantity = 0;
        std::string lines;
        for (const EbayTransactionRecord& line : order.Transactions) {
            quantity += line.QuantityPurchased;
            lines += LineRow(order, line, several);
        }
        const std::string summary = several ? SummaryRow(order, quantity) : std::string();
        ok = WriteAll(file, summary) && WriteAll(file, lines);
    }
    // Each call stands before "&& ok" so that it runs even after an earlier failure; the file has
    // to be closed in any case. The flush must precede fsync, which sees only what has left the
    // stdio buffer, and both precede the rename so that the final name does not point to unwritten
    // data.
    ok = std::fflush(file) == 0 && ok;
    ok = ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    // The rename is tried only when everything was written. On failure the part file is removed
    // and a file already at the path stays as it was.
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        LogWithPath("Ebay: Error writing order details to %s", path);
        return kFileError;
    }
    return kSucceeded;
}

// Appends to the file, so it has to run after WriteOrdersCsv, which replaces the whole file and
// would drop the line. The first order's seller stands for all of them; without orders nothing is
// added and the call still succeeds.
int CEbayTradingApi::WriteSellerIdLine(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) {
        LogWithPath("Ebay: Error opening %s for Seller ID", path);
        return kFileError;
    }
    bool ok = true;
    if (!m_orders.empty()) {
        const std::string& seller = m_orders.front().SellerUserID;
        CString line;
        line.Format("Ebay: Adding Ebay Seller (%s)", seller.c_str());
        g_Log.AddLine(line);
        ok = WriteAll(file, "Seller ID: " + seller + "\r\n");
    }
    // The text may still be in the buffer until the close, so a full disk can show up only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        LogWithPath("Ebay: Error writing the Seller ID to %s", path);
        return kFileError;
    }
    return kSucceeded;
}
