#pragma once
// The base of the product file importers: the file, how rows meet products that are there
// already, and the rewrite of the user's file into the expected columns. RunProductImport is the
// product import once the user has chosen what to import.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

class CDBAccess;

class CProductImport {
public:
    // importMode 0 adds new products only, 1 updates products that are there, 2 updates or adds by
    // the file's "ID" column; saveFlag: an update writes only the fields the row fills.
    CProductImport(const CString& fileName, int importMode, bool saveFlag, long channel);
    virtual ~CProductImport();
    CProductImport(const CProductImport&) = delete;
    CProductImport& operator=(const CProductImport&) = delete;

    // The rows read, or a negative number when the file could not be read; the nID of each
    // product saved is appended to productIds, separated by commas. database: the site's
    // connection to save on; with none the current site's is opened.
    virtual long Import(CString& productIds, CDBAccess* database = nullptr) = 0;

    // A field opening with a double quote loses it and its last character.
    CString StripFieldQuotes(const CString& field);
    // The file's name with "RM": the expected columns in order, taken by name, rows without a
    // main field left out and logged. The input file is consumed.
    CString RemapFileColumns(const CString& fileName, const CString& expectedHeader, const CString& mainField,
                             char quote, bool keepQuotes, char separator, bool quotesAtFieldStart);

protected:
    int m_nImportMode;
    bool m_bSaveFlag;
    long m_nChannel;
    CString m_strFileName;
    CStringArray m_arrRecord;
};

// Imports the chosen file with the importer of the chosen type (0: the standard product file;
// no other type has one) behind a please-wait window, and tells the user how it went. The nID of
// each product saved is appended to productIds.
void RunProductImport(long orderTypeIndex, const CString& fileName, int importMode, bool saveFlag,
                      CDBAccess* database, CString& productIds);
