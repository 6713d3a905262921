/*
 * Gives the customer file importers their common state and two helpers over the shared import
 * steps. Construction stores the file name, channel and overwrite choices; PrepareFile hands its
 * arguments and this base's error title to the column rewrite; StripQuotes passes on one value.
 */
#include "Main/import/CustomerImport.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/import/FileColumns.h"
#include "Main/import/FileImportSteps.h"

namespace {
const ErrorTitle kCustomerImportTitle("Customer Import Base");
}

CCustomerImport::CCustomerImport(const CString& fileName, bool overwriteExisting, bool updateExisting,
                                 long channel)
    : m_bOverwriteExisting(overwriteExisting), m_bUpdateExisting(updateExisting), m_nChannel(channel),
      m_strFileName(fileName) {
    SetErrorStep(-1);
}

CCustomerImport::~CCustomerImport() {
    // Runs after the derived importer's destructor, so -2 is set later than any step set there.
    SetErrorStep(-2);
}

CString CCustomerImport::PrepareFile(const CString& fileName, const CString& expectedFields,
                                     const CString& mainField, char quote, bool keepQuotes, char separator,
                                     bool quotesAtFieldStart) {
    return RemapFileColumns(
        fileName, expectedFields, mainField,
        FileImportRemapOptions(kCustomerImportTitle, quote, keepQuotes, separator, quotesAtFieldStart));
}

CString CCustomerImport::StripQuotes(const CString& value) {
    SetErrorStep(-7);
    return StripOpeningQuote(value);
}
