#pragma once
// The steps the customer and product file imports share: a work copy of the user's file without
// its blank lines, rewritten into the expected columns, then read row by row.
#include "Common/Settings/ErrorReport.h"
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"
#include "Platform/Win/ScratchFolder.h"

#include <functional>
#include <map>

// A field that opens with a double quote loses it together with its last character, whatever
// that is: the reader keeps the quotes, so a quoted field ends with its closing one.
CString StripOpeningQuote(const CString& field);

// Writes each non-empty line of from to to (replaced), ending CR LF, with newHeading in place of
// the first line when given; logs the blank lines it left out. False when to could not be made or
// a line could not be written, each logged.
bool CopyWithoutBlankLines(const CString& from, const CString& to, const CString* newHeading = nullptr);

// The work copy, the second copy and the rewritten file of one import, deleted when it ends,
// however it ends: a work file left behind holds customers' addresses. They lie in a scratch folder
// of the program folder that names this process, so that the next start removes what a killed run
// left there.
struct ImportWorkFiles {
    ImportWorkFiles();
    ~ImportWorkFiles();
    ImportWorkFiles(const ImportWorkFiles&) = delete;
    ImportWorkFiles& operator=(const ImportWorkFiles&) = delete;
    // A new empty "_dwdXXXXXX" in the scratch folder as the work copy; empty when none could be made.
    CString MakeCopy();

    CString copy;
    CString second;
    CString remapped;

private:
    CScratchFolder m_Folder;
};

struct RowFileLayout {
    // The expected header, names joined by commas, and the column every kept row must fill.
    CString header;
    CString mainField;
    // "product", "Customer", "Supplier": named in the log.
    CString kind;
    ErrorTitle title;
    // Line breaks inside quoted values stay in them (the customer file's notes and addresses).
    bool keepLineBreaks = false;
};

// Imports the file: a work copy in the program folder without blank lines, its columns rewritten
// into the layout's, then each row handed over by position with its quotes stripped (the array
// holds 1000 empty fields beyond the header's). Returns the rows handed over, or -1 when the file
// could not be read; every work file is gone afterwards.
long ImportFileRows(const CString& fileName, const RowFileLayout& layout,
                    const std::function<void(const CStringArray& row)>& takeRow);

// The orders of a rewritten order file that cannot be taken as the file stands, by order key (the
// key column's value with its quotes stripped), each with the reason its refusal gives: a field that
// holds a NUL character, which no stored text keeps; and, when an order's rows go together
// (grouping), rows of it that other orders' rows part, since its later rows would meet it as an
// order already there: a later group under the same stored key (the storedKeyColumn's value, else
// the order key) that holds a row not seen before.
std::map<CString, CString> FindOrdersToRefuse(const CString& file, char separator, const CString& keyColumn,
                                              bool grouping, const CString& storedKeyColumn = CString());

// "Order %s not imported - %s", a NUL of the order key shown as \0.
CString OrderRefusalLine(const CString& key, const CString& reason);
