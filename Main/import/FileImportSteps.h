#pragma once
// The steps the customer and product file imports share: a work copy of the user's file without
// its blank lines, rewritten into the expected columns, then read row by row.
#include "Common/Settings/ErrorReport.h"
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

#include <functional>

// A field that opens with a double quote loses it together with its last character, whatever
// that is: the reader keeps the quotes, so a quoted field ends with its closing one.
CString StripOpeningQuote(const CString& field);

// Writes each non-empty line of from to to (replaced), ending CR LF, with newHeading in place of
// the first line when given; logs the blank lines it left out. False when to could not be made or
// a line could not be written, each logged.
bool CopyWithoutBlankLines(const CString& from, const CString& to, const CString* newHeading = nullptr);

// The work copy, the second copy and the rewritten file of one import, deleted when it ends,
// however it ends: a work file left behind holds customers' addresses.
struct ImportWorkFiles {
    CString copy;
    CString second;
    CString remapped;
    ~ImportWorkFiles();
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
