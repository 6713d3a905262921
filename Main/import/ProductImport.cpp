/*
 * Runs a product import from the chosen file to the closing message, and holds what the importers
 * share. The base class stores the import choices and wraps common file steps for derived
 * importers. RunProductImport builds the importer, passes it the connection and the ID list, and
 * judges the outcome by the sign of the returned count.
 */
#include "Main/import/ProductImport.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/catalog/CatalogNotices.h"
#include "Main/import/FileColumns.h"
#include "Main/import/FileImportSteps.h"
#include "Main/import/NativeProductImport.h"
#include "Platform/Afx/WinTypes.h"

namespace {
const ErrorTitle kProductImportTitle("Product Import Base");
}

CProductImport::CProductImport(const CString& fileName, int importMode, bool saveFlag, long channel)
    : m_nImportMode(importMode), m_bSaveFlag(saveFlag), m_nChannel(channel), m_strFileName(fileName) {
    SetErrorStep(-1);
}

CProductImport::~CProductImport() = default;

CString CProductImport::StripFieldQuotes(const CString& field) {
    return StripOpeningQuote(field);
}

CString CProductImport::RemapFileColumns(const CString& fileName, const CString& expectedHeader,
                                         const CString& mainField, char quote, bool keepQuotes,
                                         char separator, bool quotesAtFieldStart) {
    // The leading :: selects the free function; without it the name would resolve to this member,
    // which takes different arguments.
    return ::RemapFileColumns(
        fileName, expectedHeader, mainField,
        FileImportRemapOptions(kProductImportTitle, quote, keepQuotes, separator, quotesAtFieldStart));
}

void RunProductImport(long orderTypeIndex, const CString& fileName, int importMode, bool saveFlag,
                      CDBAccess* database, CString& productIds) {
    // A type other than 0 leaves this at 0, so it ends with "0 products imported", not the problem
    // message.
    long imported = 0;
    if (orderTypeIndex == 0) {
        // Scoped to this block, so the progress object is destroyed before either message below is
        // shown.
        CCatalogProgress progress("Please wait while products are imported");
        CNativeProductImport importer(fileName, importMode, saveFlag);
        imported = importer.Import(productIds, database);
    }
    if (imported < 0) {
        g_Log.Report("There was a problem importing the products", "Fennick Order Processing",
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString text;
    text.Format("%ld products imported", imported);
    g_Log.Report(text, "Fennick Order Processing", MB_OK | MB_ICONINFORMATION);
}
