#pragma once
// One product as 88 field texts, saved to its TProductMain row and one TProductMinor row. Every
// product save goes through here: products made from imported order lines, rows of the product
// file, the product windows.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

#include <bitset>
#include <memory>

class CDBAccess;

// Products that CProductDefn::Save inserted; the import run sets it to 0 before each import and
// reports it afterwards.
extern long g_nNewProductsAdded;

// The product file's heading line; GetFieldText's index i and the file's column i name one field.
extern const char* const kProductFileHeading;
inline constexpr int kProductFileColumns = 87;

class CProductDefn {
public:
    static constexpr int kFieldCount = 88;
    // Field indexes the callers name.
    enum Field {
        fieldID = 0,
        fieldSKU = 1,
        fieldEAN = 2,
        fieldTitle = 3,
        fieldDescription = 4,
        fieldCurrentStock = 14,
        fieldSellingPlatform = 19,
        fieldSubID = 58,
        fieldSellPackSize = 84,
    };
    // The channel indexes run 0 to 12; -1 is none.
    static constexpr long kNoChannel = -1;
    static constexpr long kChannelCount = 13;

    // autoSKU: the caller's next automatic SKU, advanced past each one used (may be null or empty).
    // database: borrowed; with none the current site's is opened and owned. The field texts are
    // always plain.
    CProductDefn(CString* autoSKU, CDBAccess* database, bool log);
    virtual ~CProductDefn();
    CProductDefn(const CProductDefn&) = delete;
    CProductDefn& operator=(const CProductDefn&) = delete;

    CString& Field(int index) { return m_strField[index]; }
    const CString& Field(int index) const { return m_strField[index]; }

    // The product's nID, or -1 when nothing was saved.
    long Save(bool onlySetFields, bool mainRowOnly, bool update, long channel, bool relativeStock);
    // The nSubID of the product's row for the platform in field 19, or -1.
    long SaveMinor(long productId, bool onlySetFields, bool update);
    // The SKU of the line's product as stored, found or created; empty when none. line: the order
    // import's fifteen TOrderLine texts. update writes only what the line carries into a product
    // that is there already. costPrice -1.0: none.
    CString AddFromOrderLine(const CStringArray& line, const CString& currency, const CString& type,
                             long& productId, long channel, bool update, double costPrice);
    // One row of the product file (its columns in heading order). mode 0 adds new products only,
    // 1 updates products found by SKU, EAN, title or description, 2 updates or adds by the "ID"
    // column. The SKU as stored, empty when nothing was saved.
    CString SaveImportRow(const CStringArray& row, int mode, bool onlySetFields, long& productId);
    // The SKU of the product whose code column for the channel holds code, else fallback.
    CString FindSKUByPlatformCode(long channel, const CString& code, const CString& fallback);
    // Whether a statement that adds or changes a product row was run since construction.
    bool Wrote() const { return m_bWrote; }

    // The code column and field of a channel; nullptr and -1 outside 0 to 12.
    static const char* ChannelCodeColumn(long channel);
    static int ChannelCodeField(long channel);

private:
    // Where Save looks for the product the fields describe.
    struct Lookup {
        const char* table = nullptr;
        const char* column = nullptr;
        int field = 0;
        int width = 0; // the column's width, 0 for a memo or a number
        bool byChannel = false;
    };

    long SaveMain(bool onlySetFields, bool mainRowOnly, bool update, long channel, bool relativeStock);
    long SaveMinorRow(long productId, bool onlySetFields, bool update);
    long FindProduct(const Lookup& lookup, bool& foundByChannel);
    // Field 0 or 58 as a record number: true with -1 for an empty text; false, reported, when the
    // text is not a whole number.
    bool ReadRecordNumber(int index, long& number);
    CString StoredSKU(long productId);
    void LogLine(const char* format, const CString& text);

    CString m_strField[kFieldCount];
    CDBAccess* m_pDatabase = nullptr;
    std::unique_ptr<CDBAccess> m_ownDatabase;
    CString* m_pAutoSKU = nullptr;
    bool m_bLog = false;
    bool m_bKeepSKU = false;
    bool m_bWrote = false;
    // The fields an update may write; an order line's update narrows it to what the line carries.
    std::bitset<kFieldCount> m_updateFields;
};
