#pragma once
// Rewriting a delimited file into exactly the columns an importer expects, whatever order and
// extra columns the channel's export had; and naming the order type whose files have a given
// number of columns, for an importer that was handed a file of another layout.
#include "Common/Settings/ErrorReport.h"
#include "Platform/Afx/String.h"

#include <vector>

// The postage columns every shop export adds: never read, never worth reporting.
constexpr const char* kKnownExtraOrderColumns = "Postage and Packaging,Postage and Packing,";

struct ColumnRemapOptions {
    char cQuote = '"';
    bool bKeepQuotes = true;
    char cSeparator = ',';
    bool bQuotesAtFieldStart = true;
    // Header mode of the reader (2 and 3 for the two Amazon report layouts).
    int nHeaderMode = 0;
    // The wanted names are looked up upper-cased; the header line written stays as given.
    bool bUpperCase = false;
    // File columns named here, each followed by ",", are not reported as unread.
    CString strKnownExtraColumns;
    // Names the wanted columns the file lacks, once, after the first record written.
    bool bLogMissingColumns = false;
    // Line breaks inside quoted fields are kept (CDelimitedFileReader::SetKeepLineBreaks).
    bool bKeepLineBreaks = false;
    ErrorTitle title = ErrorTitle("Order Import Base");
};

// The order import's remapping: the reader's header mode follows the channel, the postage columns
// go unreported and the missing columns are named with verbose logging.
ColumnRemapOptions OrderImportRemapOptions(int channel, bool verbose, char quote, bool keepQuotes,
                                           char separator, bool quotesAtFieldStart, bool upperCase);
// The customer and product file imports' remapping, reported under their own titles.
ColumnRemapOptions FileImportRemapOptions(const ErrorTitle& title, char quote, bool keepQuotes,
                                          char separator, bool quotesAtFieldStart);

// What the remapping met that an importer refuses an order for: the rewritten file pads a short
// record and stops before a broken one, so only the caller can keep such an order out whole.
struct ColumnRemapReport {
    struct Fault {
        // The main field of the records concerned.
        CString mainField;
        // Why, with the line as it was read.
        CString reason;
    };
    std::vector<Fault> faults;
    // A quoted field never closed: nothing from its record on was written.
    bool broken = false;
    // Records left out for want of a main field.
    long withoutMainField = 0;
    // The columns of the file's own header row.
    long columns = 0;
};

// Writes the file's name followed by "RM": the wanted header, then for each record with a main
// field the wanted columns in order, taken by name (empty when the file lacks one), each written so
// that a reader with the same settings reads it back as it was read. The input file is consumed.
// Returns the output's name, also when nothing could be written; empty after a failure reported
// under the options' title. Records without a main field are logged (the first kRemovedLinesLogged,
// then their count) and left out; a broken record ends the file. A record with fewer fields than
// the header row, and the broken one, are named in the report when one is given.
constexpr int kRemovedLinesLogged = 100;
CString RemapFileColumns(const CString& fileName, const CString& wantedHeader, const CString& mainField,
                         const ColumnRemapOptions& options, ColumnRemapReport* report = nullptr);

// "This looks like a %s file" naming the order type (or "%s or %s", two of them) whose files
// have that many columns; empty for any other number.
CString CheckFileType(long columns);
