/*
 * Builds channel export files from rows, imports them with a chosen importer class and reads the
 * stored orders back as plain strings that a test can compare. For each format one function gives
 * a valid default row that takes the test's changes, and another turns a list of rows into the
 * file's text. A test saves that text with WriteFile, passes the path to Run, and checks the
 * returned result together with the row readers. Run redirects the process-wide g_Log for the
 * length of one import only, and the fixture clears the global order type list before and after
 * each test.
 */
#pragma once
// Channel files imported into a real site database: files made by code with CR LF, the run log of
// the import captured line by line (indent kept, the work copy's random name and the sandbox's
// folder made fixed), and readers of what the import stored.
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Main/channels/ChannelFileImport.h"
#include "Main/import/NativeImportFixture.h"
#include "Main/import/OrderImporters.h"
#include "support/Sandbox.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vqtest {

using LogLines = std::vector<std::string>;

// The import values a test changes; the others are those of a plain import type.
struct ChannelRunOptions {
    double vatPercentage = 0.0;
    // Reaches the importer as adjustShipVat.
    bool postageVat = false;
    // Reaches the importer as confirmEachOrder, so a search for this name in the importers will
    // not find it.
    bool paidOnly = false;
    bool verbose = false;
    // ExpectNumberRefused turns this on for its second run, whatever the caller set, because that
    // run goes over orders that are already stored.
    bool overwrite = false;
    long settingsNumber = 0;
    long taxModel = 0;
    // VAT rates come from the products where they have their own.
    bool productVat = false;
    // The running invoice number; empty when the type does not number invoices.
    CString invoiceNumber;
    // A run nobody watches: reports become log lines, never boxes.
    bool silent = true;
};

// What one import gave back. A false ok does not mean that nothing was stored: when one of three
// orders is refused, ExpectNumberRefused expects ok to be false and count to be 2, so a test of a
// partial failure has to check both.
struct ChannelRunResult {
    bool ok = false;
    // Filled by Import through a reference; it starts at 0 so that it has a defined value even if
    // Import returns without setting it.
    long count = 0;
    // The lines as Fixed leaves them, so expected text has to be written with the placeholders and
    // not with real paths.
    LogLines log;
    // The log as one text, for a failure message.
    std::string Log() const {
        std::string text;
        for (const std::string& line : log)
            text += line + "\n";
        return text;
    }
};

// The order here is the order of the columns in the file, and the names are also the keys of
// EBidRow, so a name changed in one place must be changed in the other. Being inline, the list is
// one object however many test sources include this header.
inline const std::vector<std::string> kEBidColumns = {
    "ID#",     "TITLE", "BUYER",   "DATE",     "QUANTITY", "UNIT PRICE", "SHIPPING PRICE",
    "SKU",     "NAME",  "ADDRESS", "ADDRESS2", "CITY",     "STATE",      "ZIP",
    "COUNTRY", "EMAIL", "I",       "P",        "S",        "FL",         "FR"};

// A paid, invoiced, unshipped sale of one mug; changes override its values ("" empties one).
inline ExportRow EBidRow(const std::string& id, const ExportRow& changes = {}) {
    // The weekday in DATE belongs to the date: 5 January 2026 is a Monday. A test that changes the
    // day should change both parts, unless a mismatch is what it is after.
    ExportRow row = {{"ID#", id},
                     {"TITLE", "Blue Mug"},
                     {"BUYER", "mugfan"},
                     {"DATE", "Mon 05 Jan 2026 14:30"},
                     {"QUANTITY", "1"},
                     {"UNIT PRICE", "10.00"},
                     {"SHIPPING PRICE", "2.00"},
                     {"SKU", "MUG-1"},
                     {"NAME", "Ann Smith"},
                     {"ADDRESS", "1 High St"},
                     {"ADDRESS2", "Northgate"},
                     {"CITY", "Canterbury"},
                     {"STATE", "Kent"},
                     {"ZIP", "CT1 1AB"},
                     {"COUNTRY", "United Kingdom"},
                     {"EMAIL", "ann@example.com"},
                     {"I", "Y"},
                     {"P", "Y"},
                     {"S", "N"},
                     {"FL", ""},
                     {"FR", ""}};
    // A change may also name a column the default row does not have, which adds it. Changes go in
    // before the empty values are taken out, since an empty change is how a test removes a
    // default.
    for (const auto& [column, value] : changes)
        row[column] = value;
    // Erasing gives the next position, so the iterator stays valid and no entry is skipped. FL and
    // FR are empty by default and so are absent from the finished row unless a test gives them a
    // value.
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

// The rows do not depend on the column list, so a test can pass a list with columns missing or in
// another order and keep the same rows. Unlike OsCommerceFile, nothing here removes values whose
// column is not in the list.
inline std::string EBidFile(const std::vector<ExportRow>& rows,
                            const std::vector<std::string>& columns = kEBidColumns) {
    return DelimitedText(columns, rows, '\t');
}

// The osCommerce export's columns; eDirectory's are the first 35.
inline std::vector<std::string> OsCommerceColumns(int columns = 38) {
    // The order matters beyond the header, because shorter layouts are made by cutting this list
    // at the end. A new column put in the middle would move the cut and change what a 35-column
    // file contains.
    const std::vector<std::string> all = {"OrderNo",
                                          "OrderDate",
                                          "OrderCurrency",
                                          "OrderPaymentMethod",
                                          "OrderShippingMethod",
                                          "OrderStatus",
                                          "DeliveryName",
                                          "DeliveryCompany",
                                          "DeliveryStreetAddress",
                                          "DeliverySuburb",
                                          "DeliveryCity",
                                          "DeliveryPostcode",
                                          "DeliveryState",
                                          "DeliveryCountry",
                                          "DeliveryEmail",
                                          "BillingName",
                                          "BillingCompany",
                                          "BillingStreetAddress",
                                          "BillingSuburb",
                                          "BillingCity",
                                          "BillingPostcode",
                                          "BillingState",
                                          "BillingCountry",
                                          "BillingEmail",
                                          "Subtotal",
                                          "Tax",
                                          "Shipping",
                                          "Total",
                                          "Discount",
                                          "ProductRef",
                                          "ProductModel",
                                          "ProductName",
                                          "ProductPrice",
                                          "ProductTax",
                                          "ProductQty",
                                          "DeliveryTelephone",
                                          "Attributes",
                                          "Dummy"};
    // The count must lie between 0 and 38, or the end iterator would leave the list. With 35 the
    // last column kept is ProductQty, and DeliveryTelephone, Attributes and Dummy fall away.
    return std::vector<std::string>(all.begin(), all.begin() + columns);
}

// A row of order `order` selling one shirt at 10.00 without tax, its totals those of one row;
// changes override its values ("" empties one). The order's rows repeat the order's columns.
inline ExportRow OsCommerceRow(const std::string& order, const ExportRow& changes = {}) {
    // The amounts agree: Subtotal 10.00 plus Tax 0.00 plus Shipping 3.00 gives Total 13.00. An
    // order of two such rows needs Subtotal 20.00 and Total 23.00 passed as changes to both rows,
    // since nothing here adds rows up. The billing and delivery sides are different people at
    // different addresses, so a stored customer shows which columns it was read from.
    ExportRow row = {{"OrderNo", order},
                     {"OrderDate", "2009-12-25 10:30:00"},
                     {"OrderCurrency", "GBP"},
                     {"OrderPaymentMethod", "PayPal"},
                     {"OrderShippingMethod", "Royal Mail"},
                     {"OrderStatus", "Processing"},
                     {"DeliveryName", "Dee Lane"},
                     {"DeliveryStreetAddress", "2 Low Rd"},
                     {"DeliverySuburb", "Eastry"},
                     {"DeliveryCity", "Sandwich"},
                     {"DeliveryPostcode", "CT13 0AA"},
                     {"DeliveryState", "Kent"},
                     {"DeliveryCountry", "United Kingdom"},
                     {"DeliveryEmail", "dee@example.com"},
                     {"BillingName", "Bill Payer"},
                     {"BillingCompany", "Payer Ltd"},
                     {"BillingStreetAddress", "1 High St"},
                     {"BillingSuburb", "Northgate"},
                     {"BillingCity", "Canterbury"},
                     {"BillingPostcode", "CT1 1AB"},
                     {"BillingState", "Kent"},
                     {"BillingCountry", "United Kingdom"},
                     {"BillingEmail", "bill@example.com"},
                     {"Subtotal", "10.00"},
                     {"Tax", "0.00"},
                     {"Shipping", "3.00"},
                     {"Total", "13.00"},
                     {"Discount", "0"},
                     {"ProductRef", "P1"},
                     {"ProductModel", "SHIRT-1"},
                     {"ProductName", "Shirt"},
                     {"ProductPrice", "10.00"},
                     {"ProductTax", "0"},
                     {"ProductQty", "1"},
                     {"DeliveryTelephone", "01227 000000"}};
    // Changes touch this row only. To alter an order column of an order with several rows, a test
    // has to pass the same change for each of them.
    for (const auto& [column, value] : changes)
        row[column] = value;
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

// The number of columns selects the layout: 38 for the osCommerce export and 35 for the eDirectory
// one. The same rows can be passed for either.
inline std::string OsCommerceFile(const std::vector<ExportRow>& rows, int columns = 38) {
    std::vector<std::string> names = OsCommerceColumns(columns);
    // A copy, because values are erased from it below and the caller may use its rows again. For
    // example, the default row holds DeliveryTelephone, which is column 36, so it is removed when
    // 35 columns are asked for.
    std::vector<ExportRow> kept = rows;
    // Columns a shorter layout lacks are left out of its rows.
    for (ExportRow& row : kept)
        for (auto it = row.begin(); it != row.end();)
            it = std::find(names.begin(), names.end(), it->first) == names.end() ? row.erase(it)
                                                                                 : std::next(it);
    return DelimitedText(names, kept, ',');
}

// Most amounts come as a pair of columns, one in pounds and one in euros. PlayTradeRow fills both
// delivered prices but leaves the sale values and the proceeds out, so a test that needs those has
// to add them.
inline const std::vector<std::string> kPlayTradeColumns = {"payments-status",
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

// A paid, undispatched sale of one game priced in pounds; changes override its values ("" empties
// one).
inline ExportRow PlayTradeRow(const std::string& id, const ExportRow& changes = {}) {
    // The two prices match through the exchange rate: 12.50 euros times 0.8 is 10.00 pounds. A
    // test that changes one of the three should change another with it if the prices are to stay
    // in step. The fee is negative, as a deduction. The date can only be read day first, as there
    // is no month 25.
    ExportRow row = {{"payments-status", "Paid"},
                     {"order-id", id},
                     {"item-name", "Space Game"},
                     {"listing-id", "L-77"},
                     {"sku", "GAME-1"},
                     {"delivered-price-gbp", "10.00"},
                     {"delivered-price-euro", "12.50"},
                     {"purchase-date", "25/12/2008 14:30:00"},
                     {"buyer-email", "ann@example.com"},
                     {"buyer-name", "annplays"},
                     {"recipient-name", "Ann Smith"},
                     {"ship-address-1", "1 High St"},
                     {"ship-address-2", "Northgate"},
                     {"ship-city", "Canterbury"},
                     {"ship-postcode", "CT1 1AB"},
                     {"ship-country", "United Kingdom"},
                     {"exchange-rate", "0.8"},
                     {"playtrade-fees-gbp", "-1.25"},
                     {"dispatched", "N"},
                     {"delivery-service", "Royal Mail"}};
    for (const auto& [column, value] : changes)
        row[column] = value;
    // An emptied column is absent from the row, not present with an empty value. A test that reads
    // a finished row should therefore use count before at, as at throws for a missing key.
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

// As for eBid, the fields are separated by tabs and the column list can be replaced by the test.
inline std::string PlayTradeFile(const std::vector<ExportRow>& rows,
                                 const std::vector<std::string>& columns = kPlayTradeColumns) {
    return DelimitedText(columns, rows, '\t');
}

// The products of an order share the single "Product Details" column, so an order is one row
// however many products it has. Several columns, such as "Tax Rate" and "Handling Cost", have no
// value in the default row.
inline const std::vector<std::string> kInterspireColumns = {"Order ID",
                                                            "Customer ID",
                                                            "Order Date",
                                                            "Order Status",
                                                            "Subtotal",
                                                            "Tax Total",
                                                            "Tax Rate",
                                                            "Tax Name",
                                                            "Total Includes Tax",
                                                            "Shipping Cost",
                                                            "Ship Method",
                                                            "Handling Cost",
                                                            "Order Total",
                                                            "Payment Method",
                                                            "Total Quantity",
                                                            "Total Shipped",
                                                            "Date Shipped",
                                                            "Tracking No",
                                                            "Order Currency Code",
                                                            "Exchange Rate",
                                                            "Order Notes",
                                                            "Customer Message",
                                                            "Billing First Name",
                                                            "Billing Last Name",
                                                            "Billing Company",
                                                            "Billing Street 1",
                                                            "Billing Street 2",
                                                            "Billing Suburb",
                                                            "Billing State",
                                                            "Billing Zip",
                                                            "Billing Country",
                                                            "Billing Phone",
                                                            "Billing Email",
                                                            "Shipping First Name",
                                                            "Shipping Last Name",
                                                            "Shipping Company",
                                                            "Shipping Street 1",
                                                            "Shipping Street 2",
                                                            "Shipping Suburb",
                                                            "Shipping State",
                                                            "Shipping Zip",
                                                            "Shipping Country",
                                                            "Shipping Phone",
                                                            "Shipping Email",
                                                            "Product Details",
                                                            "Subtotal (ex tax)",
                                                            "Customer Name",
                                                            "Customer Email",
                                                            "Customer Phone"};

// One product of "Product Details": id, quantity, SKU, name, variation, unit price.
inline std::string InterspireProduct(const std::string& id, const std::string& qty, const std::string& sku,
                                     const std::string& name, const std::string& variation,
                                     const std::string& unitPrice) {
    // The arguments go in as they are, so a name holding ", Product Qty: " would look like a
    // further field. The total price stays 0.00 whatever the quantity and unit price: for 2 at
    // 10.00 the text still says 0.00, and a stored line total of 20.00 therefore cannot have come
    // from it.
    return "Product ID: " + id + ", Product Qty: " + qty + ", Product SKU: " + sku +
           ", Product Name: " + name + ", Product Variation Details: " + variation +
           ", Product Unit Price: " + unitPrice + ", Product Total Price: 0.00, Product Weight: 0.50";
}

// A completed order of one mug at 10.00 without tax and 3.00 postage; changes override its values
// ("" empties one).
inline ExportRow InterspireRow(const std::string& id, const ExportRow& changes = {}) {
    // Subtotal 10.00 plus Shipping Cost 3.00 gives Order Total 13.00, and the unit price in
    // "Product Details" is the same 10.00. A test that changes the products has to change the
    // totals too if they are to agree. Billing, shipping and customer columns name three different
    // people, so a stored name or address of mail tells which group it came from.
    ExportRow row = {{"Order ID", id},
                     {"Customer ID", "5"},
                     {"Order Date", "25/12/2008"},
                     {"Order Status", "Completed"},
                     {"Subtotal", "10.00"},
                     {"Tax Total", "0.00"},
                     {"Shipping Cost", "3.00"},
                     {"Ship Method", "Courier"},
                     {"Order Total", "13.00"},
                     {"Payment Method", "PayPal"},
                     {"Order Currency Code", "GBP"},
                     {"Exchange Rate", "1"},
                     {"Order Notes", "Leave at door"},
                     {"Customer Message", "Thanks"},
                     {"Billing First Name", "Bill"},
                     {"Billing Last Name", "Payer"},
                     {"Billing Company", "Payer Ltd"},
                     {"Billing Street 1", "1 High St"},
                     {"Billing Street 2", "Northgate"},
                     {"Billing Suburb", "Canterbury"},
                     {"Billing State", "Kent"},
                     {"Billing Zip", "CT1 1AB"},
                     {"Billing Country", "United Kingdom"},
                     {"Billing Phone", "01227 000001"},
                     {"Billing Email", "bill@example.com"},
                     {"Shipping First Name", "Dee"},
                     {"Shipping Last Name", "Lane"},
                     {"Shipping Street 1", "2 Low Rd"},
                     {"Shipping Suburb", "Sandwich"},
                     {"Shipping State", "Kent"},
                     {"Shipping Zip", "CT13 0AA"},
                     {"Shipping Country", "United Kingdom"},
                     {"Shipping Email", "dee@example.com"},
                     {"Product Details", InterspireProduct("12", "1", "MUG-1", "Mug", "", "10.00")},
                     {"Customer Name", "Cust Omer"},
                     {"Customer Email", "cust@example.com"},
                     {"Customer Phone", "01227 000009"}};
    // "Product Details" is replaced as a whole. To change one product a test passes a new text
    // made with InterspireProduct, and not just the part that differs.
    for (const auto& [column, value] : changes)
        row[column] = value;
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

// The separator here is a comma, and "Product Details" has commas inside its value, so this format
// also exercises values that contain the separator.
inline std::string InterspireFile(const std::vector<ExportRow>& rows,
                                  const std::vector<std::string>& columns = kInterspireColumns) {
    return DelimitedText(columns, rows, ',');
}

// The X-Cart export's columns in its newest layout (54); the middle layout (53) lacks "blank" and
// the oldest (47) also the six billing and shipping name columns. The cost column is "costp" in the
// newest layout and "costprice" in the others; the file names none of them.
inline std::vector<std::string> XCartColumns(int layout = 54) {
    // This is the newest layout, and the older ones are cut down from it. Since the file carries
    // no header, a value is known by its position alone: the order of this list is the format, and
    // a name in the wrong place shifts the values after it.
    std::vector<std::string> columns = {"orderid",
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
    // The name must be in the list, because erasing at the end position is undefined. Each name is
    // therefore dropped at most once per call.
    auto drop = [&](const char* name) { columns.erase(std::find(columns.begin(), columns.end(), name)); };
    // Any number other than 54 takes this path, so an unknown layout gives the 53-column form. The
    // counts follow from the drops: 54 less "blank" is 53, and 53 less the six name columns is 47.
    if (layout != 54) {
        drop("blank");
        // Works because the cost column is the last one; a column added after it would be renamed
        // instead.
        columns.back() = "costprice";
    }
    if (layout == 47)
        for (const char* name :
             {"b_title", "b_firstname", "b_lastname", "s_title", "s_firstname", "s_lastname"})
            drop(name);
    return columns;
}

// A processed order's row selling one shirt at 10.00 and 2.00 postage, both with VAT at 20%; changes
// override its values ("" empties one). The rows of one order repeat the order's columns.
inline ExportRow XCartRow(const std::string& order, const ExportRow& changes = {}) {
    // Price 10.00 plus postage 2.00 is 12.00, and 20% of that is the tax of 2.40, which gives the
    // total of 14.40. The row is written for the newest layout. Its "blank" value and the separate
    // billing and shipping names are taken out by XCartFile where an older layout has no place for
    // them.
    ExportRow row = {{"orderid", order},
                     {"productid", "P1"},
                     {"productcode", "SHIRT-1"},
                     {"product", "Shirt"},
                     {"price", "10.00"},
                     {"amount", "1"},
                     {"login", "ann"},
                     {"total", "14.40"},
                     {"shipping_method", "Royal Mail"},
                     {"shipping_cost", "2.00"},
                     {"tax", "2.40"},
                     {"date", "25/12/2008 14:30"},
                     {"status", "P"},
                     {"payment_method", "PayPal"},
                     {"notes", "Call first"},
                     {"details", "Side door"},
                     {"notes2", "Thanks"},
                     {"blank", "Left"},
                     {"customer_firstname", "Ann"},
                     {"customer_lastname", "Smith"},
                     {"b_company", "Smith Ltd"},
                     {"b_title", "Mrs"},
                     {"b_firstname", "Ann"},
                     {"b_lastname", "Smith"},
                     {"b_address1", "1 High St"},
                     {"b_address2", "Northgate"},
                     {"b_city", "Canterbury"},
                     {"b_state", "Kent"},
                     {"b_country", "GB"},
                     {"b_zipcode", "CT1 1AB"},
                     {"s_firstname", "Dee"},
                     {"s_lastname", "Lane"},
                     {"s_address1", "2 Low Rd"},
                     {"s_city", "Sandwich"},
                     {"s_state", "Kent"},
                     {"s_country", "GB"},
                     {"s_zipcode", "CT13 0AA"},
                     {"phone", "01227 000000"},
                     {"email", "ann@example.com"}};
    // The cost is given under "costp" here too, whichever layout the row will be written in.
    // XCartFile does the renaming.
    for (const auto& [column, value] : changes)
        row[column] = value;
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

// The rows in a layout without the header row, as the export writes them; the cost column's value
// is given as "costp" in every layout.
inline std::string XCartFile(const std::vector<ExportRow>& rows, int layout = 54) {
    const std::vector<std::string> columns = XCartColumns(layout);
    // Worked on as a copy, so that one set of rows can be written in several layouts by the same
    // test.
    std::vector<ExportRow> kept = rows;
    for (ExportRow& row : kept) {
        // This has to come before the filter below, which would otherwise erase "costp" as a
        // column the older layouts do not know, and the cost would be lost. The count check keeps
        // the lookup from creating an empty cost in a row that has none.
        if (layout != 54 && row.count("costp")) {
            row["costprice"] = row["costp"];
            row.erase("costp");
        }
        // Takes out what the layout has no column for. For layout 47 that includes b_firstname and
        // s_firstname, so such a file names its buyer only through customer_firstname and
        // customer_lastname.
        for (auto it = row.begin(); it != row.end();)
            it = std::find(columns.begin(), columns.end(), it->first) == columns.end() ? row.erase(it)
                                                                                       : std::next(it);
    }
    const std::string text = DelimitedText(columns, kept, ',');
    // The first CR LF ends the header line, as no column name contains a line break. The 2 steps
    // over the CR and the LF, so the text begins with the first order's id.
    return text.substr(text.find("\r\n") + 2);
}

// Base for tests that import channel files. A derived fixture with its own SetUp and TearDown has
// to call these, with SetUp called first and TearDown last, because they prepare and release the
// site database and the order type names.
class ChannelImportTest : public SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        WriteOrderTypeNames(ProgramFolder(), kOrderTypeNames);
        // The list is global to the process, so entries from a test that ran earlier would still
        // be in it, although each test writes its own names file.
        g_OrderTypeNameList.RemoveAll();
    }
    void TearDown() override {
        // Cleared here as well, so that a later test in the same process that does not use this
        // fixture finds no leftovers.
        g_OrderTypeNameList.RemoveAll();
        SiteDatabaseTest::TearDown();
    }

    // Run takes a path and not the file's text, so a test passes on what this returns.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = Path(name);
        WriteWholeFile(path, text);
        return path;
    }

    template <class Importer>
    ChannelRunResult Run(const std::string& file, const ChannelRunOptions& o = ChannelRunOptions()) {
        // Importer can be any class that is built from these values and has SetSalesName,
        // SetUseProductVat and an Import that reports its count through a long. The options are
        // copied over one by one, so a new field in ChannelRunOptions has no effect until a line
        // is added here.
        OrderImporterValues values;
        values.importCurrency = "\xC2\xA3";
        values.taxModel = o.taxModel;
        values.settingsNumber = o.settingsNumber;
        values.site = "My Shop";
        values.fileName = file.c_str();
        values.confirmEachOrder = o.paidOnly;
        values.overwriteExisting = o.overwrite;
        values.vatPercentage = o.vatPercentage;
        values.verbose = o.verbose;
        // The importer gets a pointer to the number, so it works on this copy and the caller's
        // constant options stay as they were. The copy is declared outside the block below and so
        // outlives the importer that points to it.
        CString invoiceNumber = o.invoiceNumber;
        values.nextInvoiceNumber = &invoiceNumber;
        values.adjustShipVat = o.postageVat;
        ChannelRunResult result;
        CStringArray memory;
        {
            // The order of these objects matters because they are destroyed in reverse. The
            // importer goes first, while the log is still redirected, so anything it logs on its
            // way out is captured too. The box goes last, after the object that holds a pointer to
            // it.
            CMemoryListBox box;
            CLogFile::ScopedListBox toBox(g_Log, &box);
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            CLogFile::ScopedSilent silent(g_Log, o.silent);
            Importer importer(values);
            importer.SetSalesName("Orders");
            importer.SetUseProductVat(o.productVat);
            result.ok = importer.Import(result.count);
        }
        // Read only after the block has ended, when the capture is complete. Spaces at the start
        // of a line are kept, so a test that compares whole lines has to include them.
        for (int i = 0; i < memory.GetSize(); ++i)
            result.log.push_back(Fixed(memory[i].GetString()));
        // Kept so that a test can see how far the numbering went, or pass it as invoiceNumber to
        // the next run to carry on from there.
        m_lastInvoiceNumber = invoiceNumber;
        return result;
    }

    // The sandbox's folder as "<tmp>", the work copy's random part as "XXXXXX" and the process and
    // number of its scratch folder as "<pid>.<n>".
    std::string Fixed(std::string line) const {
        // Replaces each occurrence, since one line can name two paths in the folder. The search
        // starts from the beginning each time and comes to an end because the replacement does not
        // contain the folder's path.
        for (size_t at = line.find(Temp()); at != std::string::npos; at = line.find(Temp()))
            line.replace(at, Temp().size(), "<tmp>");
        // The two patterns cannot match the same text: this one needs a dot after "_dwd" and the
        // next needs six letters or digits there. So "_dwd.4312.7.vq-scratch" is changed here, and
        // "_dwda1B2c3" becomes "_dwdXXXXXX" below. Both are static so that they are compiled once
        // and not for each line.
        static const std::regex scratch("_dwd\\.[0-9]+\\.[0-9]+\\.vq-scratch");
        line = std::regex_replace(line, scratch, "_dwd.<pid>.<n>.vq-scratch");
        static const std::regex work("_dwd[A-Za-z0-9]{6}");
        return std::regex_replace(line, work, "_dwdXXXXXX");
    }

    // One row of a table as "value|value|...", the columns named as "sName|dTotal|..."; amounts
    // (the columns whose name begins with d) as "%.2f".
    std::string Row(const std::string& columns, const std::string& from) {
        // Each column is fetched by a statement of its own, so the condition in `from` should
        // match exactly one row; otherwise the values might come from different rows. For
        // "sName|dTotal" the first pass selects sName and the second selects printf('%.2f',
        // dTotal), which gives, say, "Ann Smith|13.00".
        std::string row;
        size_t start = 0;
        for (;;) {
            const size_t end = columns.find('|', start);
            // A column may be any SQL expression that has no "|" in it, as the text is split at
            // each one. The SQL operator "||" therefore cannot be used here. For the last column
            // the length is npos, which takes the rest of the text.
            std::string column = columns.substr(start, end == std::string::npos ? end : end - start);
            if (column[0] == 'd')
                column = "printf('%.2f', " + column + ")";
            row += (start ? "|" : "") +
                   std::string(Value(("select " + column + " from " + from).c_str()).GetString());
            if (end == std::string::npos)
                return row;
            start = end + 1;
        }
    }
    // A sales number as a literal of the test's own statements.
    static std::string Literal(const std::string& text) {
        // An apostrophe inside the text is doubled, as SQL requires, so O'1 becomes 'O''1' and
        // does not end the literal early.
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }
    std::string OrderRow(const std::string& salesNum, const std::string& columns) {
        return Row(columns, "TOrder where sSalesNum = " + Literal(salesNum));
    }
    // The order's lines as rows, in line order.
    std::vector<std::string> LineRows(const std::string& salesNum, const std::string& columns) {
        std::vector<std::string> rows;
        // For a sales number that is not stored this subquery gives null, nothing equals null, and
        // the result is an empty list. A test should therefore check the number of lines before it
        // looks at one.
        const std::string order =
            "(select nOrderSeq from TOrder where sSalesNum = " + Literal(salesNum) + ")";
        // Steps to the next higher line number each time, as Value gives one value per statement.
        // Starting from 0 assumes that the numbers are above 0. After the last line min gives
        // null, which Value returns as an empty string, and that ends the loop.
        std::string last = "0";
        for (;;) {
            const std::string seq =
                Value(("select min(nOrderLineSeq) from TOrderLine where nOrderSeq = " + order +
                       " and nOrderLineSeq > " + last)
                          .c_str())
                    .GetString();
            if (seq.empty())
                return rows;
            rows.push_back(Row(columns, "TOrderLine where nOrderLineSeq = " + seq));
            last = seq;
        }
    }
    // type 0 the invoice customer, 1 the delivery customer.
    std::string CustomerRow(const std::string& salesNum, int type, const std::string& columns) {
        // The customer is found through the link held by the order, so this also checks that the
        // order points to the right row. Any type other than 0 is taken as the delivery customer.
        return Row(columns, std::string("TCustomer where nCustSeq = (select ") +
                                (type == 0 ? "nInvoiceSeq" : "nDeliverySeq") +
                                " from TOrder where sSalesNum = " + Literal(salesNum) + ")");
    }
    std::string CountOf(const std::string& table, const std::string& where = "1=1") {
        // The count comes back as text, so compare it with "2" and not with 2. The condition goes
        // into the statement as it is, and values in it should be passed through Literal.
        return Value(("select count(*) from " + table + " where " + where).c_str()).GetString();
    }
    // The sales numbers of the stored orders, in the order they were stored.
    std::string StoredOrders() {
        // Gives, for example, "K1,K2" for two orders and an empty string for none, so a single
        // comparison covers which orders were stored, how many, and in what order.
        std::string list;
        std::string last = "0";
        for (;;) {
            const std::string seq =
                Value(("select min(nOrderSeq) from TOrder where nOrderSeq > " + last).c_str()).GetString();
            if (seq.empty())
                return list;
            list += (list.empty() ? "" : ",") +
                    std::string(
                        Value(("select sSalesNum from TOrder where nOrderSeq = " + seq).c_str()).GetString());
            last = seq;
        }
    }

    // A file whose order `order` holds a value that is not a number, run with overwriting on over
    // the same file with every value a number: the order is refused by the line `refusal` and keeps
    // what it had, while the file's other orders are written again. An empty refusal: the value is
    // not read, and every order is written.
    template <class Importer>
    void ExpectNumberRefused(const std::string& good, const std::string& bad, const std::string& order,
                             long orders, const std::string& refusal,
                             ChannelRunOptions options = ChannelRunOptions()) {
        // Empties what earlier calls in the same test stored, so that the counts below are those
        // of this file alone. Both `good` and `bad` are paths of files already written.
        for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
            Exec(CString("delete from ") + table);
        ChannelRunResult result = Run<Importer>(good, options);
        // A failed ASSERT leaves this helper but not the test that called it, so later calls in
        // the same test still run.
        ASSERT_TRUE(result.ok) << result.Log();
        ASSERT_EQ(result.count, orders) << result.Log();
        // Taken before the second run, as that run may write over the order. This is the state a
        // refusal has to leave untouched.
        const std::string before = StoredAmounts(order);
        // The options were passed by value, so this change does not reach the caller.
        options.overwrite = true;
        result = Run<Importer>(bad, options);
        // Checked for both outcomes. With three orders the table must still hold three: two would
        // mean that the refused order was lost, and four that an order was added beside its old
        // self.
        EXPECT_EQ(CountOf("TOrder"), std::to_string(orders));
        // Here the stored amounts are not compared with the earlier ones; the test only requires
        // that each order was counted as imported.
        if (refusal.empty()) {
            EXPECT_TRUE(result.ok) << result.Log();
            EXPECT_EQ(result.count, orders);
            return;
        }
        EXPECT_FALSE(result.ok) << result.Log();
        // Exactly one order may hold the bad value. With three orders in the file, two are
        // expected to be written again.
        EXPECT_EQ(result.count, orders - 1) << result.Log();
        // The refusal may be any part of a line, so the indent and the words around it need not be
        // given. It has to appear in exactly one line, which catches a missing report as well as a
        // repeated one.
        EXPECT_EQ(
            std::count_if(result.log.begin(), result.log.end(),
                          [&](const std::string& line) { return line.find(refusal) != std::string::npos; }),
            1)
            << result.Log();
        EXPECT_EQ(StoredAmounts(order), before) << "the refused order keeps what it had";
    }
    // The order's amounts and its lines' quantities and amounts.
    std::string StoredAmounts(const std::string& order) {
        // The fees are formatted by hand because Row gives two decimals only to columns whose name
        // begins with d. The item count is left as it is stored.
        std::string stored =
            OrderRow(order, "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dGrandTotal|dTotalTax|"
                            "nTotalItems|printf('%.2f', nFees)|sCurrency");
        // The lines follow the order's amounts in one string, each after a "/", so a line that was
        // lost, added or changed makes the comparison in ExpectNumberRefused fail.
        for (const std::string& line : LineRows(order, "sItemID|nQty|dPrice|dTax|dTotal"))
            stored += "/" + line;
        return stored;
    }

    // Overwritten by each Run, so a test that needs the number after an earlier run has to copy it
    // first. It ends up as the importer left it, also when the import failed.
    CString m_lastInvoiceNumber;
};

} // namespace vqtest
