/*
 * Turns a product's field texts into bound insert and update statements, driven by two column
 * tables that pair a database column with its field index. Save holds a write lock while SaveMain
 * looks the product up, updates or inserts its main row and passes the number on to SaveMinorRow.
 * Order lines and product file rows fill the fields first and then take the same path through
 * Save. m_updateFields and m_bKeepSKU narrow what an update may touch, and record numbers start as
 * -1, so work that stops early reports that nothing was saved.
 */
#include "Main/catalog/ProductDefn.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/WriteLockScope.h"
#include "Common/Orders/OrderNumbering.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/catalog/StockControl.h"
#include "Platform/Afx/CRuntime.h"

#include <cctype>
#include <climits>
#include <string>
#include <vector>

long g_nNewProductsAdded = 0;

// The order is part of the file format: SaveImportRow reads columns by position through
// kFieldOfFileColumn, not by these names. A column added or moved here must change there as well,
// and kProductFileColumns has to match the count. ID stays last because import modes 0 and 1
// accept rows without it.
const char* const kProductFileHeading =
    "SKU,EAN,Title,Description,Price,ShipCost,VATRate,Weight,Currency,Type,CostPrice,ShipCostPrice,"
    "BinLocation,"
    "UseStockControl,CurrentStock,SiteStock,ReorderStockLvl,OutOfStockLvl,Supplier,Notes,SellingPlatform,"
    "Brand,"
    "Manufacturer,ProductType,Condition,Image1,Image2,Image3,Image4,Image5,SearchTerms,WebPage,Category,"
    "SellingFormat,Duration,Availability,OriginalPrice,ShippingDest,ASIN,CustVal1,CustVal2,CustVal3,CustVal4,"
    "CustVal5,CustVal6,CustVal7,CustVal8,CustVal9,CustVal10,CustVal11,CustVal12,CustVal13,CustVal14,"
    "CustVal15,"
    "CustVal16,CustVal17,CustVal18,CustVal19,CustVal20,sCorvex,sAmazon_mp,sAmazon_sc,sCube_cart,sEbay,sEbid,"
    "sFennick,sOscommerce,sPlaytrade,sRoman_cart,sEdirectory,sInterspire,sXCart,sSupplier2,sSupplier3,"
    "bUseStockDays,nLeadTimeDays,nReorderDays,nStockCalcMode,nStockCalcDays,nStockPackSize,bAddLeadTime,"
    "nMinimumLevel,nSellPackSize,sComponentID,sComponentQty,bComponentsOnOrder,ID";

namespace {

// A public operation sets its step before its work runs. One that calls Save has to set its own
// step again afterwards, because Save replaces it.
enum ErrorStep : long {
    stepConstruct = -1,
    stepDestruct = -2,
    stepSave = -3,
    stepSaveMinor = -4,
    stepAddFromOrderLine = -5,
    stepFindSKU = -6,
    stepSaveImportRow = -7,
};

constexpr const char* kMainTable = "TProductMain";
constexpr const char* kMinorTable = "TProductMinor";

// Selects the conversion in ValueCell. Flags such as bUseStockControl are Whole, so their text
// must be a number: a word such as "yes" is stored as 0.
enum class Kind { Text, Whole, Decimal };

// The insert and the update loop over the same entries, so a column listed once is handled by
// both. The field member indexes m_strField, which is numbered differently from the product file's
// columns.
struct Column {
    const char* name;
    int field;
    Kind kind;
    int width; // text: the column's width; 0 for a memo
};

// TProductMain's columns in the order an update lists them.
const Column kMainColumns[] = {
    {"sSKU", 1, Kind::Text, 255},
    {"sEAN", 2, Kind::Text, 50},
    {"dWeight", 8, Kind::Decimal, 0},
    {"sType", 10, Kind::Text, 100},
    {"dCostPrice", 11, Kind::Decimal, 0},
    {"sBinLocation", 12, Kind::Text, 100},
    {"bUseStockControl", 13, Kind::Whole, 0},
    {"nCurrentStock", 14, Kind::Whole, 0},
    {"nReorderStockLvl", 15, Kind::Whole, 0},
    {"nOutOfStockLvl", 16, Kind::Whole, 0},
    {"sSupplier", 17, Kind::Text, 255},
    {"sNotes", 18, Kind::Text, 0},
    {"dShipCostPrice", 60, Kind::Decimal, 0},
    {"sCorvex", 61, Kind::Text, 30},
    {"sAmazon_mp", 62, Kind::Text, 30},
    {"sAmazon_sc", 63, Kind::Text, 30},
    {"sCube_cart", 64, Kind::Text, 30},
    {"sEbay", 65, Kind::Text, 30},
    {"sEbid", 66, Kind::Text, 30},
    {"sFennick", 67, Kind::Text, 30},
    {"sOscommerce", 68, Kind::Text, 30},
    {"sPlaytrade", 69, Kind::Text, 30},
    {"sRoman_cart", 70, Kind::Text, 30},
    {"sEdirectory", 72, Kind::Text, 30},
    {"sInterspire", 71, Kind::Text, 30},
    {"sXCart", 73, Kind::Text, 30},
    {"sSupplier2", 74, Kind::Text, 255},
    {"sSupplier3", 75, Kind::Text, 255},
    {"bUseStockDays", 76, Kind::Whole, 0},
    {"nLeadTimeDays", 77, Kind::Whole, 0},
    {"nReorderDays", 78, Kind::Whole, 0},
    {"nStockCalcMode", 79, Kind::Whole, 0},
    {"nStockCalcDays", 80, Kind::Whole, 0},
    {"nStockPackSize", 81, Kind::Whole, 0},
    {"bAddLeadTime", 82, Kind::Whole, 0},
    {"nMinimumLevel", 83, Kind::Whole, 0},
    {"nSellPackSize", 84, Kind::Whole, 0},
    {"sComponentID", 85, Kind::Text, 255},
    {"sComponentQty", 86, Kind::Text, 255},
    {"bComponentsOnOrder", 87, Kind::Whole, 0},
};

// TProductMinor's columns in the order an update lists them.
const std::vector<Column> kMinorColumns = [] {
    // Fields 8 and 10 to 18 are absent here because they belong to TProductMain; a field listed in
    // both tables would be stored twice.
    std::vector<Column> columns{
        {"sTitle", 3, Kind::Text, 255},           {"sDescription", 4, Kind::Text, 0},
        {"dPrice", 5, Kind::Decimal, 0},          {"dShipCost", 6, Kind::Decimal, 0},
        {"dVATRate", 7, Kind::Decimal, 0},        {"sCurrency", 9, Kind::Text, 10},
        {"nSellingPlatform", 19, Kind::Whole, 0}, {"sBrand", 20, Kind::Text, 100},
        {"sManufacturer", 21, Kind::Text, 100},   {"sProductType", 22, Kind::Text, 100},
        {"sCondition", 23, Kind::Text, 50},
    };
    // The fields run on from 24, so sImage1 is field 24 and sImage5 is field 28. Width 0 stores
    // the image texts uncut.
    static const char* const images[] = {"sImage1", "sImage2", "sImage3", "sImage4", "sImage5"};
    for (int i = 0; i < 5; ++i)
        columns.push_back({images[i], 24 + i, Kind::Text, 0});
    const Column listing[] = {
        {"sSearchTerms", 29, Kind::Text, 0},
        {"sWebPage", 30, Kind::Text, 0},
        {"sCategory", 31, Kind::Text, 200},
        {"sSellingFormat", 32, Kind::Text, 100},
        {"sDuration", 33, Kind::Text, 50},
        {"sAvailability", 34, Kind::Text, 100},
        {"dOriginalPrice", 35, Kind::Decimal, 0},
        {"sShippingDest", 36, Kind::Text, 100},
        {"ASIN", 37, Kind::Text, 100},
    };
    columns.insert(columns.end(), std::begin(listing), std::end(listing));
    // sCustVal1 is field 38 and sCustVal20 is field 57. Field 58 is the row's own key, nSubID,
    // which SaveMinorRow handles itself, so the site stock that follows is field 59.
    static const char* const customValues[] = {
        "sCustVal1",  "sCustVal2",  "sCustVal3",  "sCustVal4",  "sCustVal5",  "sCustVal6",  "sCustVal7",
        "sCustVal8",  "sCustVal9",  "sCustVal10", "sCustVal11", "sCustVal12", "sCustVal13", "sCustVal14",
        "sCustVal15", "sCustVal16", "sCustVal17", "sCustVal18", "sCustVal19", "sCustVal20"};
    for (int i = 0; i < 20; ++i)
        columns.push_back({customValues[i], 38 + i, Kind::Text, 0});
    columns.push_back({"nSiteStock", 59, Kind::Whole, 0});
    return columns;
}();

// A channel's position in the table is its index, so reordering the entries would make callers'
// channel numbers point at other columns. Column and field must be the same pair as in
// kMainColumns, since Save searches by the one and fills the other.
struct ChannelCode {
    const char* column;
    int field;
};

// By channel index.
const ChannelCode kChannelCodes[CProductDefn::kChannelCount] = {
    {"sEbay", 65},       {"sAmazon_mp", 62},  {"sAmazon_sc", 63},  {"sPlaytrade", 69}, {"sFennick", 67},
    {"sRoman_cart", 70}, {"sEbid", 66},       {"sOscommerce", 68}, {"sCorvex", 61},    {"sCube_cart", 64},
    {"sInterspire", 71}, {"sEdirectory", 72}, {"sXCart", 73},
};

// The product file's column of each field: column i fills field kFieldOfFileColumn[i].
const std::vector<int> kFieldOfFileColumn = [] {
    // File columns count from 0 and fields mostly from 1, so the price is file column 4 but field
    // 5. The runs below break wherever the file puts a field out of numeric order.
    std::vector<int> fields;
    for (int field = 1; field <= 11; ++field)
        fields.push_back(field);
    // File column 11, the shipping cost price, is field 60; bin location, stock control and
    // current stock then follow as fields 12 to 14.
    fields.push_back(60);
    for (int field = 12; field <= 14; ++field)
        fields.push_back(field);
    // Site stock is file column 15 but field 59. The next run stops at 57 because field 58, the
    // TProductMinor key, is not in the file.
    fields.push_back(59);
    for (int field = 15; field <= 57; ++field)
        fields.push_back(field);
    for (int field = 61; field <= 70; ++field)
        fields.push_back(field);
    // The file has sEdirectory before sInterspire, while their fields are 72 and 71. Pushing them
    // in numeric order would swap the two codes on import.
    fields.push_back(72);
    fields.push_back(71);
    for (int field = 73; field <= 87; ++field)
        fields.push_back(field);
    // The ID is file column 86, the last of 87. SaveImportRow leaves this entry out of its loop
    // and reads the column itself, according to the mode.
    fields.push_back(0);
    return fields;
}();

// Searches and writes both cut through here, so a text longer than its column still matches its
// stored form: a 40-character channel code is stored and searched as its first 30. Width 0 passes
// the text whole.
CRecordset::Cell TextCell(const CString& text, int width) {
    return std::string(width > 0 ? CutText(text, width) : text);
}

// An empty text becomes an empty string or 0, not a null. That is why an update that should leave
// unfilled columns alone has to skip them before calling this.
CRecordset::Cell ValueCell(const Column& column, const CString& text) {
    switch (column.kind) {
    case Kind::Text:
        return TextCell(text, column.width);
    case Kind::Whole:
        return static_cast<long long>(AfxAtol(text));
    case Kind::Decimal: {
        // Two places, as the product windows show them.
        CString rounded;
        // Formatting and reading back does the rounding: "3.14159" becomes "3.14" and is bound as
        // 3.14.
        rounded.Format("%.2f", AfxAtof(text));
        return AfxAtof(rounded);
    }
    }
    return std::monostate();
}

// One more than the table's highest key; 1 for an empty table.
long NextKey(CDBAccess& database, const char* table, const char* key) {
    CString sql;
    sql.Format("select max(%s) from %s", key, table);
    long highest = database.QueryLong(sql);
    return highest > 0 ? highest + 1 : 1;
}

// Accepts an optional sign and up to ten digits within int range, ignoring outer spaces; number is
// left as it was on failure. "+12" gives 12, while "12a", "-" and "" are refused.
bool IsWholeNumber(const CString& text, long& number) {
    std::string digits = CString(text).Trim().GetString();
    size_t start = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    // Ten digits is the most an int needs, and the limit keeps std::stoll below from throwing on a
    // long run of digits. Ten digits can still be too many: 2147483648 passes here and fails the
    // range test.
    if (digits.size() == start || digits.size() - start > 10)
        return false;
    for (size_t i = start; i < digits.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(digits[i])))
            return false;
    long long value = std::stoll(digits);
    if (value < INT_MIN || value > INT_MAX)
        return false;
    number = static_cast<long>(value);
    return true;
}

} // namespace

CProductDefn::CProductDefn(CString* autoSKU, CDBAccess* database, bool log)
    : m_pDatabase(database), m_pAutoSKU(autoSKU), m_bLog(log) {
    // A bitset starts with all bits clear, which would make an update write no columns at all.
    m_updateFields.set();
    SetErrorStep(stepConstruct);
    RunReported(kProductDefnTitle, [&] {
        if (!m_pDatabase) {
            m_ownDatabase = std::make_unique<CDBAccess>(false);
            m_pDatabase = m_ownDatabase.get();
        }
    });
}

CProductDefn::~CProductDefn() {
    SetErrorStep(stepDestruct);
    // Only a database the constructor made itself is released here; a borrowed one stays with the
    // caller.
    if (m_ownDatabase)
        RunReported(kProductDefnTitle, [&] { m_ownDatabase.reset(); });
}

const char* CProductDefn::ChannelCodeColumn(long channel) {
    return channel >= 0 && channel < kChannelCount ? kChannelCodes[channel].column : nullptr;
}

int CProductDefn::ChannelCodeField(long channel) {
    return channel >= 0 && channel < kChannelCount ? kChannelCodes[channel].field : -1;
}

// The format must hold exactly one %s, as one text is passed. Passing the title as an argument
// keeps a percent sign in it from being read as a format.
void CProductDefn::LogLine(const char* format, const CString& text) {
    if (!m_bLog)
        return;
    CString line;
    line.Format(format, text.GetString());
    g_Log.AddLine(line);
}

// Zero and negative numbers are refused along with non-numbers, except -1, which counts as no
// number given, just like an empty text. So "25" gives 25, "-1" gives -1 with true, and "0" gives
// -1 with false and a line in the log.
bool CProductDefn::ReadRecordNumber(int index, long& number) {
    number = -1;
    if (m_strField[index].IsEmpty())
        return true;
    // A number that is not one would otherwise name no product, or a wrong one.
    if (IsWholeNumber(m_strField[index], number) && (number > 0 || number == -1))
        return true;
    CString line;
    line.Format("Product %s (%s) is not a record number: product (%s) not saved",
                index == fieldID ? "ID" : "SubID", m_strField[index].GetString(),
                m_strField[fieldTitle].GetString());
    g_Log.AddLine(line);
    g_Log.WriteFileLine(line, true);
    number = -1;
    return false;
}

// One lock spans the search, the key choice and both rows, so another writer cannot add the same
// product or take the same key in between. Commit is called only when SaveMain returns a number,
// and a failed commit turns the result back into -1.
long CProductDefn::Save(bool onlySetFields, bool mainRowOnly, bool update, long channel, bool relativeStock) {
    SetErrorStep(stepSave);
    long productId = -1;
    RunReported(kProductDefnTitle, [&] {
        if (!m_pDatabase || !m_pDatabase->IsOpen())
            return;
        CWriteLockScope lock(m_pDatabase->GetDatabase());
        productId = SaveMain(onlySetFields, mainRowOnly, update, channel, relativeStock);
        if (productId != -1 && !lock.Commit())
            productId = -1;
    });
    return productId;
}

// foundByChannel is set only for a match in the channel's code column, not for the second try
// against sSKU. SaveMain relies on the difference to decide whether the field text is a channel
// code that must not replace the shop's SKU.
long CProductDefn::FindProduct(const Lookup& lookup, bool& foundByChannel) {
    foundByChannel = false;
    CDBAccess& db = *m_pDatabase;
    CString sql;
    sql.Format("select nID from %s where %s = ? ", lookup.table, lookup.column);
    if (lookup.field == fieldID) {
        long number = -1;
        // The result needs no test because SaveMain has already refused a malformed ID. A text of
        // -1 searches for -1, which is not a key that saving here hands out.
        ReadRecordNumber(fieldID, number);
        return db.QueryLong(sql, {static_cast<long long>(number)});
    }
    const CString& value = m_strField[lookup.field];
    long found = db.QueryLong(sql, {TextCell(value, lookup.width)});
    if (found != -1) {
        foundByChannel = lookup.byChannel;
        return found;
    }
    if (lookup.byChannel) {
        // A code that is no channel's code may be the shop's own SKU.
        sql.Format("select nID from %s where sSKU = ? ", kMainTable);
        return db.QueryLong(sql, {TextCell(value, 255)});
    }
    return -1;
}

long CProductDefn::SaveMain(bool onlySetFields, bool mainRowOnly, bool update, long channel,
                            bool relativeStock) {
    CDBAccess& db = *m_pDatabase;
    // Apostrophes go before both the search and the write, so "AB'1" is looked up and stored as
    // "AB1". The stored SKU can therefore differ from the one the caller supplied.
    m_strField[fieldSKU].Remove('\'');

    long givenNumber = -1;
    if (!ReadRecordNumber(fieldID, givenNumber))
        return -1;

    // The first filled field in the order ID, SKU, EAN, title, description decides the search
    // alone. A SKU that matches nothing leads to an insert, not to a second try by EAN. Channel 0
    // passes over the EAN and goes on to the title.
    Lookup lookup;
    if (!m_strField[fieldID].IsEmpty()) {
        lookup = {kMainTable, "nID", fieldID, 0, false};
    } else if (!m_strField[fieldSKU].IsEmpty()) {
        if (const char* column = ChannelCodeColumn(channel)) {
            lookup = {kMainTable, column, fieldSKU, 30, true};
            // The code is copied to the channel's own field so that an insert stores it there too,
            // and a later search by that channel finds the product directly.
            m_strField[ChannelCodeField(channel)] = m_strField[fieldSKU];
        } else {
            lookup = {kMainTable, "sSKU", fieldSKU, 255, false};
        }
    } else if (!m_strField[fieldEAN].IsEmpty() && channel != 0) {
        lookup = {kMainTable, "sEAN", fieldEAN, 50, false};
    } else if (!m_strField[fieldTitle].IsEmpty()) {
        lookup = {kMinorTable, "sTitle", fieldTitle, 255, false};
    } else if (!m_strField[fieldDescription].IsEmpty()) {
        lookup = {kMinorTable, "sDescription", fieldDescription, 0, false};
    } else {
        // Nothing names the product: an empty description would pick any product without one.
        return -1;
    }

    bool foundByChannel = false;
    long productId = FindProduct(lookup, foundByChannel);
    if (productId != -1) {
        if (!update) {
            LogLine("Product already exists (%s)", m_strField[fieldTitle]);
        } else {
            CString assignments;
            std::vector<CRecordset::Cell> values;
            bool stockMoved = false;
            // Names and values are appended together, so the order of the question marks matches
            // the order of the values. Skipping one without the other would bind values to the
            // wrong columns.
            for (const Column& column : kMainColumns) {
                const CString& text = m_strField[column.field];
                if (!m_updateFields.test(column.field) || (onlySetFields && text.IsEmpty()))
                    continue;
                // After a match by channel code, the SKU field holds that code, and writing it
                // would overwrite the shop's SKU.
                if (column.field == fieldSKU && (foundByChannel || m_bKeepSKU))
                    continue;
                // With relativeStock, "+5" adds five and "-3" takes three away, while "12" sets
                // the stock to twelve. A moved stock stays out of the assignments, which would
                // otherwise set it to the bare number.
                if (column.field == fieldCurrentStock && relativeStock &&
                    (text.Left(1) == "+" || text.Left(1) == "-")) {
                    // Moved in the database itself: a figure read here could be stale by the write.
                    m_bWrote = true;
                    if (!CStockControl(db, false, StockSettings())
                             .AddToCurrentStock(productId, AfxAtol(text)))
                        return -1;
                    stockMoved = true;
                    continue;
                }
                assignments += ",";
                assignments += column.name;
                assignments += " = ?";
                values.push_back(ValueCell(column, text));
            }
            // The list starts with a comma, which Mid(1) drops: ",sEAN = ?,dWeight = ?" becomes
            // "sEAN = ?,dWeight = ?". It is empty when no field qualified, and no statement is run
            // then.
            if (!assignments.IsEmpty()) {
                CString sql;
                sql.Format("update %s set %s where nID = ?", kMainTable, assignments.Mid(1).GetString());
                // The key goes last because its question mark stands in the where clause, after
                // the assignments.
                values.emplace_back(std::in_place_type<long long>, productId);
                m_bWrote = true;
                if (!db.ExecuteBound(sql, values))
                    return -1;
            }
            if (!assignments.IsEmpty() || stockMoved)
                LogLine("Product amended (%s)", m_strField[fieldTitle]);
        }
    } else {
        // A given ID that matched no row becomes the new product's number, so a file row with ID
        // 500 is added as 500. Otherwise the next free key is taken.
        productId = givenNumber != -1 ? givenNumber : NextKey(db, kMainTable, "nID");
        CString sku = m_strField[fieldSKU];
        bool usesAutoSKU = sku.IsEmpty() && m_pAutoSKU && !m_pAutoSKU->IsEmpty();
        if (usesAutoSKU)
            sku = *m_pAutoSKU;
        CString names = "nID,nState", marks = "?,?";
        std::vector<CRecordset::Cell> values{static_cast<long long>(productId), 0LL};
        // An insert writes all the listed columns whatever m_updateFields and onlySetFields say,
        // so unfilled ones start as empty text or 0. A signed stock such as "+5" becomes a
        // starting stock of 5.
        for (const Column& column : kMainColumns) {
            names += ",";
            names += column.name;
            marks += ",?";
            values.push_back(ValueCell(column, column.field == fieldSKU ? sku : m_strField[column.field]));
        }
        CString sql;
        sql.Format("insert into %s (%s) values (%s)", kMainTable, names.GetString(), marks.GetString());
        m_bWrote = true;
        if (!db.ExecuteBound(sql, values))
            return -1;
        // The caller's SKU moves on only after the insert has succeeded, so a failed insert leaves
        // the number for the next product.
        if (usesAutoSKU)
            *m_pAutoSKU = NextInvoiceNumber(*m_pAutoSKU, false);
        LogLine("New Product added(%s)", m_strField[fieldTitle]);
        ++g_nNewProductsAdded;
    }

    if (!mainRowOnly)
        SaveMinorRow(productId, onlySetFields, update);
    return productId;
}

// Takes the write lock itself. SaveMain calls SaveMinorRow directly instead, so that both rows
// fall under Save's single lock and commit.
long CProductDefn::SaveMinor(long productId, bool onlySetFields, bool update) {
    SetErrorStep(stepSaveMinor);
    long subId = -1;
    RunReported(kProductDefnTitle, [&] {
        if (!m_pDatabase || !m_pDatabase->IsOpen())
            return;
        CWriteLockScope lock(m_pDatabase->GetDatabase());
        subId = SaveMinorRow(productId, onlySetFields, update);
        if (subId != -1 && !lock.Commit())
            subId = -1;
    });
    return subId;
}

long CProductDefn::SaveMinorRow(long productId, bool onlySetFields, bool update) {
    CDBAccess& db = *m_pDatabase;
    // A productId of -1 means the number is taken from field 0. If that is empty too, the number
    // stays -1 and the next test stops the save, so no detail row is written without a product.
    if (productId == -1 && !ReadRecordNumber(fieldID, productId))
        return -1;
    if (productId <= 0)
        return -1;
    long givenSubId = -1;
    if (!ReadRecordNumber(fieldSubID, givenSubId))
        return -1;

    long subId;
    CString sql;
    // A given SubID picks the row by itself; without one, product and platform do. An empty
    // platform text counts as platform 0. A SubID that matches no row is not kept: the insert
    // takes the next key.
    if (givenSubId != -1) {
        sql.Format("select nSubID from %s where nSubID = ?", kMinorTable);
        subId = db.QueryLong(sql, {static_cast<long long>(givenSubId)});
    } else {
        sql.Format("select nSubID from %s where nID = ? and nSellingPlatform = ?", kMinorTable);
        subId = db.QueryLong(sql, {static_cast<long long>(productId),
                                   static_cast<long long>(AfxAtol(m_strField[fieldSellingPlatform]))});
    }

    if (subId == -1) {
        subId = NextKey(db, kMinorTable, "nSubID");
        CString names = "nSubID,nID,nState", marks = "?,?,?";
        std::vector<CRecordset::Cell> values{static_cast<long long>(subId), static_cast<long long>(productId),
                                             0LL};
        for (const Column& column : kMinorColumns) {
            names += ",";
            names += column.name;
            marks += ",?";
            values.push_back(ValueCell(column, m_strField[column.field]));
        }
        sql.Format("insert into %s (%s) values (%s)", kMinorTable, names.GetString(), marks.GetString());
        m_bWrote = true;
        if (!db.ExecuteBound(sql, values))
            return -1;
        LogLine("New Additional Product Details added(%s)", m_strField[fieldTitle]);
        return subId;
    }
    if (!update) {
        LogLine("Product details already exists (%s)", m_strField[fieldTitle]);
        return subId;
    }
    CString assignments;
    std::vector<CRecordset::Cell> values;
    for (const Column& column : kMinorColumns) {
        const CString& text = m_strField[column.field];
        if (!m_updateFields.test(column.field) || (onlySetFields && text.IsEmpty()))
            continue;
        assignments += ",";
        assignments += column.name;
        assignments += " = ?";
        values.push_back(ValueCell(column, text));
    }
    // Having nothing to write is not a failure: the row exists, so its key is returned without
    // running a statement.
    if (assignments.IsEmpty())
        return subId;
    sql.Format("update %s set %s where nSubID = ?", kMinorTable, assignments.Mid(1).GetString());
    values.emplace_back(std::in_place_type<long long>, subId);
    m_bWrote = true;
    if (!db.ExecuteBound(sql, values))
        return -1;
    LogLine("Additional Product details amended (%s)", m_strField[fieldTitle]);
    return subId;
}

// Read back from the table because the stored SKU may differ from the field: apostrophes removed,
// an automatic SKU used, or the old SKU kept on an update. Trailing spaces are trimmed.
CString CProductDefn::StoredSKU(long productId) {
    CString sql, sku;
    sql.Format("select sSKU from %s where nID = ? ", kMainTable);
    m_pDatabase->QueryFirstBound(sql, {static_cast<long long>(productId)}, sku);
    return sku.TrimRight();
}

CString CProductDefn::AddFromOrderLine(const CStringArray& line, const CString& currency, const CString& type,
                                       long& productId, long channel, bool update, double costPrice) {
    SetErrorStep(stepAddFromOrderLine);
    productId = -1;
    CString sku;
    RunReported(kProductDefnTitle, [&] {
        // A line with fewer texts than expected gives empty fields instead of an access past its
        // end.
        auto text = [&](int index) { return index < line.GetSize() ? line.GetAt(index) : CString(); };
        m_strField[fieldSKU] = CutText(text(2), 255);
        m_strField[fieldEAN] = CutText(text(0), 255);
        m_strField[fieldTitle] = CutText(text(1), 255);
        m_strField[5] = text(4);
        m_strField[6] = text(7);
        m_strField[7] = text(5);
        m_strField[8] = text(12);
        m_strField[9] = currency;
        m_strField[10] = type;
        // This reaches new products only: field 84 is not among the fields enabled below, so an
        // existing product keeps its pack size.
        m_strField[fieldSellPackSize] = "1";
        if (costPrice != -1.0)
            m_strField[11].Format("%.2f", costPrice);

        // A product that is there already gets only what the line carries: writing the rest from
        // empty fields would zero its stock, pack size and suppliers.
        m_updateFields.reset();
        for (int field : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11})
            m_updateFields.set(field);
        // An order line's SKU may be spelled differently from the shop's, or the product may be
        // found by EAN or title, so an update leaves the stored SKU alone.
        m_bKeepSKU = update;
        productId = Save(update, false, update, channel, false);
        // Both settings go back to their defaults so that a later save through this object can
        // write all fields again, the SKU included.
        m_bKeepSKU = false;
        m_updateFields.set();
        SetErrorStep(stepAddFromOrderLine);
        if (productId != -1)
            sku = StoredSKU(productId);
    });
    return sku;
}

CString CProductDefn::SaveImportRow(const CStringArray& row, int mode, bool onlySetFields, long& productId) {
    SetErrorStep(stepSaveImportRow);
    productId = -1;
    CString sku;
    RunReported(kProductDefnTitle, [&] {
        // Mode 2 needs all 87 columns, the ID being the last; modes 0 and 1 do with 86. Testing
        // the size first keeps the GetAt calls below inside the row.
        int needed = mode == 2 ? kProductFileColumns : kProductFileColumns - 1;
        if (row.GetSize() < needed) {
            CString line;
            line.Format("Product row has %d columns, %d needed: row not saved",
                        static_cast<int>(row.GetSize()), needed);
            g_Log.AddLine(line);
            g_Log.WriteFileLine(line, true);
            return;
        }
        for (int column = 0; column < kProductFileColumns - 1; ++column)
            m_strField[kFieldOfFileColumn[column]] = row.GetAt(column);
        // Clearing the ID in modes 0 and 1 matters because a filled ID would win over the SKU in
        // SaveMain's search, and this object may still hold one from an earlier row.
        m_strField[fieldID] = mode == 2 ? row.GetAt(kProductFileColumns - 1) : CString();
        // Stock is relative here, so a file row with "+5" adds to an existing product's stock when
        // it updates.
        productId = Save(onlySetFields, false, mode != 0, kNoChannel, true);
        SetErrorStep(stepSaveImportRow);
        if (productId != -1)
            sku = StoredSKU(productId);
    });
    return sku;
}

CString CProductDefn::FindSKUByPlatformCode(long channel, const CString& code, const CString& fallback) {
    SetErrorStep(stepFindSKU);
    CString sku = fallback;
    RunReported(kProductDefnTitle, [&] {
        const char* column = ChannelCodeColumn(channel);
        // An empty code must not be searched for: products saved without a code hold an empty text
        // in that column, and one of them would match.
        if (!column || code.IsEmpty() || !m_pDatabase || !m_pDatabase->IsOpen())
            return;
        CString sql, found;
        sql.Format("select sSKU from %s where %s = ? ", kMainTable, column);
        // A product whose stored SKU is blank counts as not found, so the caller still gets the
        // fallback.
        if (m_pDatabase->QueryFirstBound(sql, {TextCell(code, 30)}, found) && !found.TrimRight().IsEmpty())
            sku = found;
    });
    return sku;
}
