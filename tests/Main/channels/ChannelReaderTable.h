/*
 * Gives tests one uniform way to make an import file for each channel in the table. A test picks a
 * Reader, calls its row with a key and some column changes, collects the results and passes them
 * to its file, which returns the text to import. The native and eBay rows are built here from a
 * complete default order, and the other row builders come from the included headers. For those two
 * channels a row holds its columns by name, while the order of the columns in the file comes from
 * the separate column lists.
 */
#pragma once
// Each channel reader as a row of a table: its order type, its file made from rows, and three of
// the columns it reads. For the tests that run every reader's file through the scheduler's import.
#include "AmazonReportFiles.h"
#include "ChannelImportFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace vqtest {

// The row is taken by value, so the caller's own row stays as it was. A change to a known column
// replaces its value and a new column is added, while an empty value removes the column: {"SKU",
// ""} leaves a row with no SKU entry, not one with a blank SKU.
inline ExportRow ChangedRow(ExportRow row, const ExportRow& changes) {
    for (const auto& [column, value] : changes)
        row[column] = value;
    // erase returns the iterator after the removed entry, so the loop must not step again in that
    // case; hence the step is in the body. Defaults that are empty are removed too, not just
    // changed columns.
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

inline const std::vector<std::string> kNativeReaderColumns = {
    "Order ID",   "Order date",    "Invoice Customer", "Invoice Address line 1", "Invoice Postcode", "SKU",
    "Item title", "Item quantity", "Item price"};

// The SKU follows the id, so orders 7 and 8 get SKU-7 and SKU-8. The changes are applied last, so
// an "Order ID" among them wins over id, but the SKU still comes from id.
inline ExportRow NativeReaderRow(const std::string& id, const ExportRow& changes) {
    return ChangedRow({{"Order ID", id},
                       {"Order date", "01/05/2026 10:00"},
                       {"Invoice Customer", "Alice Smith"},
                       {"Invoice Address line 1", "1 High St"},
                       {"Invoice Postcode", "AB1 2CD"},
                       {"SKU", "SKU-" + id},
                       {"Item title", "Widget"},
                       {"Item quantity", "1"},
                       {"Item price", "10.00"}},
                      changes);
}

// The sales-record columns this file fills, up to the layout's last; the rewrite adds the others.
inline const std::vector<std::string> kEbayReaderColumns = {
    "Sales Record Number", "User Id",         "Buyer Full name",
    "Buyer Email",         "Buyer Address 1", "Buyer Town/City",
    "Buyer Postcode",      "Buyer Country",   "Item Number",
    "Item Title",          "Custom Label",    "Quantity",
    "Sale Price",          "Total Price",     "Payment Method",
    "Sale Date",           "Paid on Date",    "Dummy"};

// Two default rows differ only in the record number. The pound sign is written as its two UTF-8
// bytes, and the literal is split after it because a hex escape takes in every hex digit that
// follows: the 5 of 5.00 would become part of it.
inline ExportRow EbayReaderRow(const std::string& record, const ExportRow& changes) {
    return ChangedRow({{"Sales Record Number", record},
                       {"User Id", "mugfan"},
                       {"Buyer Full name", "Ann Smith"},
                       {"Buyer Email", "ann@example.com"},
                       {"Buyer Address 1", "1 High St"},
                       {"Buyer Town/City", "Canterbury"},
                       {"Buyer Postcode", "CT1 1AB"},
                       {"Buyer Country", "United Kingdom"},
                       {"Item Number", "1111"},
                       {"Item Title", "Mug"},
                       {"Custom Label", "MUG-1"},
                       {"Quantity", "1"},
                       {"Sale Price", "\xC2\xA3"
                                      "5.00"},
                       {"Total Price", "\xC2\xA3"
                                       "5.00"},
                       {"Payment Method", "PayPal"},
                       {"Sale Date", "05-Mar-12"},
                       {"Paid on Date", "06-Mar-12"}},
                      changes);
}

// One channel's reader as a table row: its order type, its file and rows, and three of its columns
// that it reads: its file's first, one in the middle and its layout's last.
struct Reader {
    const char* name;
    int orderType;
    // A plain function pointer, so a lambda in the table can convert to it only if it captures
    // nothing.
    std::string (*file)(const std::vector<ExportRow>& rows);
    ExportRow (*row)(const std::string& key, const ExportRow& changes);
    // This can differ from the first entry of columns: Amazon Marketplace and PlayTrade have
    // payments-status there, but order-id here.
    const char* keyColumn;
    std::vector<std::string> columns;
    // Consecutive rows of one order make one order.
    bool groups;
};

// The rows are not sorted by order type, so look a channel up by orderType, not by index. The
// Amazon row builders take a second id, which is derived from the key: key 5 gives I-5, so
// different keys keep different second ids.
inline const Reader kReaders[] = {
    {"native FTP",
     6,
     [](const std::vector<ExportRow>& rows) { return DelimitedText(kNativeReaderColumns, rows, ','); },
     NativeReaderRow,
     "Order ID",
     {"Order ID", "Invoice Address line 1", "Item price"},
     true},
    {"eBid",
     7,
     [](const std::vector<ExportRow>& rows) { return EBidFile(rows); },
     EBidRow,
     "ID#",
     {"ID#", "NAME", "FR"},
     false},
    {"osCommerce",
     8,
     [](const std::vector<ExportRow>& rows) { return OsCommerceFile(rows); },
     OsCommerceRow,
     "OrderNo",
     {"OrderNo", "BillingName", "Dummy"},
     true},
    {"Amazon Marketplace",
     2,
     AmazonMPFile,
     [](const std::string& key, const ExportRow& changes) { return AmazonMPRow(key, "I-" + key, changes); },
     "order-id",
     {"payments-status", "recipient-name", "VAT"},
     true},
    {"Amazon Seller Central",
     3,
     [](const std::vector<ExportRow>& rows) { return AmazonSCFile(rows); },
     [](const std::string& key, const ExportRow& changes) { return AmazonSCRow(key, "I-" + key, changes); },
     "order-id",
     {"order-id", "recipient-name", AmazonSCOrdinaryColumns().back()},
     true},
    {"eBay",
     1,
     [](const std::vector<ExportRow>& rows) { return DelimitedText(kEbayReaderColumns, rows, ','); },
     EbayReaderRow,
     "Sales Record Number",
     {"Sales Record Number", "Buyer Address 1", "Dummy"},
     true},
    {"PlayTrade",
     4,
     [](const std::vector<ExportRow>& rows) { return PlayTradeFile(rows); },
     PlayTradeRow,
     "order-id",
     {"payments-status", "recipient-name", "NA2"},
     false},
    {"X-Cart",
     13,
     [](const std::vector<ExportRow>& rows) { return XCartFile(rows); },
     XCartRow,
     "orderid",
     {"orderid", "b_address1", "costp"},
     true},
    {"Interspire",
     11,
     [](const std::vector<ExportRow>& rows) { return InterspireFile(rows); },
     InterspireRow,
     "Order ID",
     {"Order ID", "Billing Street 1", "Customer Phone"},
     false},
};

// GoogleTest finds this overload through the namespace of Reader and prints the channel's name in
// its messages instead of the bytes of the struct.
inline void PrintTo(const Reader& reader, std::ostream* out) {
    *out << reader.name;
}

// False for eBay and the two Amazon channels, true for the other rows of the table and also for a
// number that is not in it.
inline bool FetchesOverFtp(int orderType) {
    return orderType != 1 && orderType != 2 && orderType != 3;
}

} // namespace vqtest
