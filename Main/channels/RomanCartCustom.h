#pragma once
// The site's table TRomanCartV of RomanCart extra field names, each with the custom value column
// (C1 to C50 of TCustomValues) that its values go to. A name keeps its column from one import to
// the next; the importer adds the names it meets, the options window changes their columns.
#include "Platform/Afx/String.h"

#include <vector>

class CDBAccess;

class CRomanCartCustom {
public:
    static constexpr const char* kTable = "TRomanCartV";
    // A name is stored and looked up by this many bytes of it (the column holds 255).
    static constexpr int kNameLength = 250;
    static constexpr long kLastColumn = 50;

    struct Row {
        CString name;
        long number = 0;
    };

    explicit CRomanCartCustom(CDBAccess& database);

    // Made in the connection's dialect when the site has none yet; false when it is still missing.
    bool CreateIfMissing();
    // The name's column: the stored one, else a new row with the number after the highest stored
    // (1 after 50), or firstNumber while the table is empty. -1 when the row could not be added.
    long ColumnFor(const CString& name, long firstNumber);
    // Every row, by number and then name; false (reported) when the table could not be read.
    bool ReadRows(std::vector<Row>& rows);
    bool SetNumber(const CString& name, long number);

private:
    CDBAccess& m_db;
};
