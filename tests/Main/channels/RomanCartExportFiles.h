/*
 * Builds RomanCart exports in memory and packs them into a zip for import tests. ExportOrder,
 * ExportLine and ExportField make rows keyed by column name; OrdersFile, LinesFile and CustomFile
 * lay such rows out as "|"-separated text; Export gives the three texts their entry names, and
 * MakeZip writes the entries to disk. The salesmainid value is what ties lines and extra fields to
 * their order, so a test has to pass the same id to each of the row builders. Nothing here checks
 * that the rows agree with one another, which lets a test describe inconsistent exports as well.
 */
#pragma once
// RomanCart exports made by code: the three "|"-separated files and the zip that holds them.
#include "Main/import/NativeImportFixture.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vqtest {

// Sets the order of the fields in the orders text, whatever order a row holds them in. ExportOrder
// gives no default for the columns starting with "d" that repeat the name and address, nor for
// companyname, state and the e-mail and terms flags; a test that needs them passes them as
// changes.
inline const std::vector<std::string> kRomanCartOrderColumns = {"salesmainid",
                                                                "companyname",
                                                                "title",
                                                                "firstname",
                                                                "lastname",
                                                                "address1",
                                                                "address2",
                                                                "town",
                                                                "county",
                                                                "postcode",
                                                                "country",
                                                                "state",
                                                                "dcompanyname",
                                                                "dtitle",
                                                                "dfirstname",
                                                                "dlastname",
                                                                "daddress1",
                                                                "daddress2",
                                                                "dtown",
                                                                "dcounty",
                                                                "dpostcode",
                                                                "dcountry",
                                                                "dstate",
                                                                "phone",
                                                                "email",
                                                                "subtotal",
                                                                "discount",
                                                                "totalprice",
                                                                "priceincludestax",
                                                                "totaltax",
                                                                "promdiscount",
                                                                "totalshipping",
                                                                "actualshippingtype",
                                                                "createddate",
                                                                "status",
                                                                "psp",
                                                                "customeremailsent",
                                                                "storeemailsent",
                                                                "currencycode",
                                                                "acceptedtsandcs",
                                                                "sourced",
                                                                "shippingstatusdate",
                                                                "shippingstatus",
                                                                "statusdate",
                                                                "acceptsemails",
                                                                "dphone"};
// An order with several items has one such row for each, all with the same salesmainid.
inline const std::vector<std::string> kRomanCartLineColumns = {"salesmainid", "itemcode", "itemname", "price",
                                                               "quantity"};
// Extra fields are name and value pairs, one to a row, so an order can have any number of them.
// The capital E is part of the column names, and ExportField spells its keys the same way.
inline const std::vector<std::string> kRomanCartCustomColumns = {"salesmainid", "Extrafieldname",
                                                                 "Extrafieldvalue"};

// A paid order of 20.00 goods and 3.00 postage without VAT to one address, not sent; changes
// override its values ("" empties one).
inline ExportRow ExportOrder(const std::string& id, const ExportRow& changes = {}) {
    // The amounts belong together: 20.00 subtotal + 3.00 shipping + 0.00 tax = 23.00 total. None
    // is worked out from the others, so a test that changes the shipping to 5.00 must also set
    // totalprice to 25.00 if the order is to add up. Dates are written day first.
    ExportRow row = {{"salesmainid", id},
                     {"title", "Mrs"},
                     {"firstname", "Ann"},
                     {"lastname", "Smith"},
                     {"address1", "1 High St"},
                     {"address2", "Northgate"},
                     {"town", "Canterbury"},
                     {"county", "Kent"},
                     {"postcode", "CT1 1AB"},
                     {"country", "United Kingdom"},
                     {"phone", "01227 000000"},
                     {"email", "ann@example.com"},
                     {"subtotal", "20.00"},
                     {"discount", "0"},
                     {"totalprice", "23.00"},
                     {"priceincludestax", "FALSE"},
                     {"totaltax", "0.00"},
                     {"promdiscount", "0"},
                     {"totalshipping", "3.00"},
                     {"actualshippingtype", "Royal Mail"},
                     {"createddate", "25/12/2026 14:30:00"},
                     {"status", "Completed"},
                     {"psp", "PayPal"},
                     {"currencycode", "GBP"},
                     {"sourced", "Google"},
                     {"shippingstatusdate", "27/12/2026 09:15:00"},
                     {"shippingstatus", "Not Sent"},
                     {"statusdate", "25/12/2026 14:35:00"}};
    // Overrides go in before the empty values are taken out; the other way round, an override of
    // "" would stay in the row as an empty value. A column without a default is added by the same
    // assignment.
    for (const auto& [column, value] : changes)
        row[column] = value;
    // Drops each column whose value is empty, so {"title", ""} leaves a row with no title key at
    // all, and an empty id loses its salesmainid. The step sits in the body because erase
    // invalidates the iterator it is given and returns the next one; advancing in the loop header
    // as well would skip an entry.
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    return row;
}

// Price and quantity are text and go in as given, so a test can pass values that are not numbers.
// Unlike ExportOrder, empty values are kept in the row.
inline ExportRow ExportLine(const std::string& id, const std::string& code, const std::string& name,
                            const std::string& price, const std::string& quantity) {
    return {{"salesmainid", id},
            {"itemcode", code},
            {"itemname", name},
            {"price", price},
            {"quantity", quantity}};
}

// The name of the extra field is itself a value here, not a column, so any name can be used
// without touching the column list.
inline ExportRow ExportField(const std::string& id, const std::string& name, const std::string& value) {
    return {{"salesmainid", id}, {"Extrafieldname", name}, {"Extrafieldvalue", value}};
}

// Rows of several orders can share one text, each told apart by its id; the same holds for the two
// functions below.
inline std::string OrdersFile(const std::vector<ExportRow>& rows) {
    return vqtest::DelimitedText(kRomanCartOrderColumns, rows, '|');
}
inline std::string LinesFile(const std::vector<ExportRow>& rows) {
    return vqtest::DelimitedText(kRomanCartLineColumns, rows, '|');
}
inline std::string CustomFile(const std::vector<ExportRow>& rows) {
    return vqtest::DelimitedText(kRomanCartCustomColumns, rows, '|');
}

// One file inside the zip: the name it is stored under and its full content.
struct ZipEntry {
    std::string name;
    std::string data;
};

// Entries exactly as named, as the zip layer's own tests write hostile ones.
inline void MakeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    // Clears away a zip left at the same path by an earlier call; a path that does not exist is no
    // error.
    std::filesystem::remove(path);
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // An ASSERT only returns from this function, which is why it has to return void. The calling
    // test records the failure but runs on, unless it checks for a fatal failure itself.
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        // Zeroed so that the date and attribute fields passed to minizip are not left undefined.
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, 9),
                  ZIP_OK);
        // The length is passed separately, so data may contain zero bytes, and empty data gives an
        // entry of length 0. It must fit in an unsigned int.
        zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size()));
        // Finishes the entry by writing out what is still held by the compressor, before the next
        // one is opened.
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, the index readers use to find the entries; until then
    // the file on disk is not a complete zip.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// All three parameters are strings, so swapped arguments would compile and put the text under the
// wrong name. For a missing, extra or differently named entry, a test can change the returned list
// or build its own before calling MakeZip.
inline std::vector<ZipEntry> Export(const std::string& orders, const std::string& lines,
                                    const std::string& custom) {
    return {{"orders.txt", orders}, {"lines.txt", lines}, {"custom.txt", custom}};
}

} // namespace vqtest
