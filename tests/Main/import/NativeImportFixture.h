#pragma once
// Files imported through CNativeImport into a real site database: exports written in their own
// column names, the import type's option values in the settings store, and readers of what the
// import left in TOrder, TOrderLine, TCustomer and TCustomValues.
#include "Main/import/NativeImport.h"
#include "Main/import/NativeOrderFile.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CRuntime.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vqtest {

// One row: column name to value; columns not named are empty.
using ExportRow = std::map<std::string, std::string>;

// A delimited file given by its header and rows named by column. A value is quoted when it
// holds the delimiter or a quote, as the shops write them.
inline std::string DelimitedText(const std::vector<std::string>& columns, const std::vector<ExportRow>& rows,
                                 char delimiter = ',') {
    auto quoted = [&](const std::string& value) {
        if (value.find(delimiter) == std::string::npos && value.find('"') == std::string::npos)
            return value;
        std::string text = "\"";
        for (char c : value)
            text += c == '"' ? std::string("\"\"") : std::string(1, c);
        return text + "\"";
    };
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i)
        text += (i ? std::string(1, delimiter) : std::string()) + quoted(columns[i]);
    text += "\r\n";
    for (const ExportRow& row : rows) {
        size_t used = 0;
        std::string line;
        for (size_t i = 0; i < columns.size(); ++i) {
            auto found = row.find(columns[i]);
            // A name the header holds twice (the presets' "NA") takes the value once, first place.
            bool first = true;
            for (size_t j = 0; j < i; ++j)
                first = first && columns[j] != columns[i];
            if (i)
                line += delimiter;
            if (found != row.end() && first) {
                line += quoted(found->second);
                ++used;
            }
        }
        EXPECT_EQ(used, row.size()) << "a row names a column the file does not have";
        text += line + "\r\n";
    }
    return text;
}

// Order N<n> with `lines` lines as our own file writer writes it: the third line costs 10.50, the
// others 5.25, so three lines come to 21.00.
inline NativeFileOrder NumberedOrder(int n, int lines) {
    NativeFileOrder order;
    order.orderId = order.salesNumber = "N" + std::to_string(n);
    order.paymentMethod = "PayPal";
    order.orderDate = "01/05/2026 10:00";
    order.invoice.name = "Ann Buyer " + std::to_string(n);
    order.invoice.address1 = "1 High Street";
    order.invoice.postCode = "CT1 1AB";
    for (int k = 1; k <= lines; ++k) {
        NativeFileLine line;
        line.itemId = line.sku = order.orderId + "-" + std::to_string(k);
        line.title = "Widget " + std::to_string(k);
        line.price = k == 3 ? 10.50 : 5.25;
        order.subTotal += line.price;
        order.lines.push_back(line);
    }
    order.grandTotal = order.subTotal;
    return order;
}

// N1 to N5 with 1, 2, 3, 1 and 1 lines and three custom columns: 33 fields a row.
inline std::string FiveWrittenOrders() {
    std::ostringstream text;
    CNativeOrderFileWriter writer(text, 3);
    writer.WriteHeader();
    int n = 0;
    for (int lines : {1, 2, 3, 1, 1})
        writer.WriteOrder(NumberedOrder(++n, lines));
    return text.str();
}

// The text with its row that holds `within` cut to its first `fields` fields.
inline std::string CutRow(std::string text, const std::string& within, int fields) {
    const size_t row = text.rfind('\n', text.find(within)) + 1;
    size_t cut = row;
    for (int i = 0; i < fields; ++i)
        cut = text.find(',', cut) + 1;
    text.erase(cut - 1, text.find('\r', row) - cut + 1);
    return text;
}

// Splits a preset heading into its names.
inline std::vector<std::string> HeadingNames(const CString& heading, char delimiter = ',') {
    std::vector<std::string> names;
    std::string text = heading.GetString();
    size_t start = 0;
    while (true) {
        size_t end = text.find(delimiter, start);
        names.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return names;
        start = end + 1;
    }
}

// The construction values a test changes; the others are those of a plain import type.
struct NativeImportSettings {
    double vatPercentage = 0.0;
    bool updateOnly = false;
    bool splitVatPostage = false;
    bool cubeCart = false;
    bool verbose = true;
    bool createProducts = false;
    bool updateStock = false;
    long settingsNumber = 0;
    // -1: the layout the controller derives from the type's date format.
    long dateLayout = -1;
};

class NativeImportFileTest : public SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        listBox.emplace(g_Log, &list);
    }
    void TearDown() override {
        listBox.reset();
        SiteDatabaseTest::TearDown();
    }

    using Settings = NativeImportSettings;

    // An option value of the import type, stored under the name the importer reads.
    void SetOption(const char* name, long value, const Settings& s = Settings()) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD",
                                 NativeOptionValueName(name, s.cubeCart, s.settingsNumber), value);
    }
    void SetOption(const char* name, const CString& value, const Settings& s = Settings()) {
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD",
                                   NativeOptionValueName(name, s.cubeCart, s.settingsNumber), value);
    }

    // The import type set up as the format chooser leaves it for a shop format.
    void UseShopFormat(long format, const Settings& s = Settings()) {
        const ShopFormatPreset& preset = GetShopFormatPreset(format);
        SetOption("NativeImportFormat", format, s);
        SetOption("NativeImportUseNewHeading", 1, s);
        SetOption("NativeImportNewHeading", preset.heading, s);
        SetOption("NativeRetailPrices", preset.retailPrices, s);
        SetOption("NativeVATExclusive", preset.vatExclusive, s);
        m_dateFormat = preset.dateFormat;
    }

    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = Path(name);
        WriteWholeFile(path, text);
        return path;
    }

    struct Result {
        bool ok = false;
        long count = 0;
        long newProducts = 0;
        // The importer's lists after the run: order numbers, products at their out-of-stock level.
        CString importedOrders;
        CString stockUpdated;
    };
    Result Run(const std::string& file, const Settings& s = Settings()) {
        CString lastInvoice;
        Result result;
        CNativeImport importer(false, CString(), 0, s.settingsNumber, "My Shop", s.createProducts,
                               s.updateStock, "Section", file.c_str(), false, false, s.vatPercentage,
                               s.verbose, &lastInvoice, &result.newProducts, s.updateOnly, CString(),
                               s.cubeCart, s.splitVatPostage, &Db());
        importer.SetDateLayout(s.dateLayout >= 0 ? s.dateLayout
                                                 : CNativeImport::DateLayoutFromSetting(m_dateFormat));
        result.ok = importer.Import(result.count);
        result.importedOrders = importer.GetImportedOrders();
        result.stockUpdated = importer.GetStockUpdatedProducts();
        return result;
    }

    // What the import left, by the order's sSalesNum.
    CString Order(const std::string& salesNum, const char* column) {
        return Value(CString("select ") + column + " from TOrder where sSalesNum = '" + salesNum.c_str() +
                     "'");
    }
    CString Line(const std::string& salesNum, const std::string& sku, const char* column) {
        return Value(CString("select TOrderLine.") + column +
                     " from TOrderLine inner join TOrder on TOrderLine.nOrderSeq = TOrder.nOrderSeq"
                     " where TOrder.sSalesNum = '" +
                     salesNum.c_str() + "' and TOrderLine.sSKU = '" + sku.c_str() + "'");
    }
    // The order's lines as "SKU|title|quantity", in line order.
    std::vector<std::string> Lines(const std::string& salesNum) {
        std::vector<std::string> lines;
        CString last = "0";
        while (true) {
            const CString seq =
                Value(CString("select min(TOrderLine.nOrderLineSeq) from TOrderLine inner join "
                              "TOrder on TOrderLine.nOrderSeq = TOrder.nOrderSeq where "
                              "TOrder.sSalesNum = '") +
                      salesNum.c_str() + "' and TOrderLine.nOrderLineSeq > " + last);
            if (seq.IsEmpty())
                return lines;
            auto column = [&](const char* name) {
                return std::string(
                    Value(CString("select ") + name + " from TOrderLine where nOrderLineSeq = " + seq)
                        .GetString());
            };
            lines.push_back(column("sSKU") + "|" + column("sItemTitle") + "|" + column("nQty"));
            last = seq;
        }
    }
    // type 0 the invoice customer, 1 the delivery customer.
    CString Customer(const std::string& salesNum, int type, const char* column) {
        return Value(CString("select TCustomer.") + column +
                     " from TCustomer inner join TOrder on TCustomer.nCustSeq = " +
                     (type == 0 ? "TOrder.nInvoiceSeq" : "TOrder.nDeliverySeq") +
                     " where TOrder.sSalesNum = '" + salesNum.c_str() + "'");
    }
    CString Count(const char* table, const CString& where = "1=1") {
        return Value(CString("select count(*) from ") + table + " where " + where);
    }
    static double Money(const CString& text) { return AfxAtof(text); }

    bool Logged(const std::string& text) const {
        for (const CString& line : list.Lines())
            if (std::string(line.GetString()).find(text) != std::string::npos)
                return true;
        return false;
    }

    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;

private:
    long m_dateFormat = 0;
};

} // namespace vqtest
