#pragma once
// The base of the customer and supplier file importers: the file, the two choices for a customer
// that is there already, and the rewrite of the user's file into the expected columns.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

class CDBAccess;

class CCustomerImport {
public:
    // overwriteExisting replaces a customer of the same ID; updateExisting is handed on with it.
    CCustomerImport(const CString& fileName, bool overwriteExisting, bool updateExisting, long channel);
    virtual ~CCustomerImport();
    CCustomerImport(const CCustomerImport&) = delete;
    CCustomerImport& operator=(const CCustomerImport&) = delete;

    // The rows read; the nCustSeq of each customer written is appended to customerIds, separated
    // by commas. kind "Supplier" imports suppliers, any other text customers. database: the
    // site's connection to write on; with none the current site's is opened.
    virtual long Import(CString& customerIds, const CString& kind, CDBAccess* database = nullptr) = 0;

    // The file's name with "RM": the expected columns in order, taken by name, rows without a
    // main field left out and logged. The input file is consumed.
    CString PrepareFile(const CString& fileName, const CString& expectedFields, const CString& mainField,
                        char quote, bool keepQuotes, char separator, bool quotesAtFieldStart);
    CString StripQuotes(const CString& value);

protected:
    bool m_bOverwriteExisting;
    bool m_bUpdateExisting;
    long m_nChannel;
    CString m_strFileName;
    CStringArray m_arrRecord;
};
