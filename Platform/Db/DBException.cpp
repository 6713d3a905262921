/*
 * Builds database exceptions from the library's own return codes and from ODBC diagnostic records,
 * and answers questions about them. AfxThrowDBException creates the exception, lets
 * BuildErrorString append the records of a handle, and throws it. Message text and state lines are
 * collected in two separate strings, and IsStoreFailure later parses the state lines, so their
 * format ties the two methods together.
 */
#include "Platform/Db/DBException.h"

#include "Platform/Db/Database.h"

#include <cstdlib>
#include <cstring>

namespace {
const char* OwnErrorText(RETCODE retCode) {
    switch (retCode) {
    case AFX_SQL_ERROR_CONNECT_FAIL:
        return "Connection to the data source failed.";
    case AFX_SQL_ERROR_RECORDSET_FORWARD_ONLY:
        return "A forward-only recordset cannot move backwards.";
    case AFX_SQL_ERROR_EMPTY_COLUMN_LIST:
        return "The recordset binds no columns.";
    case AFX_SQL_ERROR_FIELD_SCHEMA_MISMATCH:
        return "The bound fields do not match the columns of the result.";
    case AFX_SQL_ERROR_ILLEGAL_MODE:
        return "Update called without AddNew or Edit.";
    case AFX_SQL_ERROR_MULTIPLE_ROWS_AFFECTED:
        return "More than one record was changed.";
    case AFX_SQL_ERROR_NO_CURRENT_RECORD:
        return "No current record.";
    case AFX_SQL_ERROR_NO_ROWS_AFFECTED:
        return "No record was changed: the record is no longer there.";
    case AFX_SQL_ERROR_RECORDSET_READONLY:
        return "The recordset is read-only.";
    case AFX_SQL_ERROR_NO_DATA_FOUND:
        return "Attempt to move past the first or last record.";
    case AFX_SQL_ERROR_FIELD_NOT_FOUND:
        return "No such field in the recordset.";
    default:
        // Empty text tells the constructor to use the detail alone, without a leading blank.
        return "";
    }
}
} // namespace

CDBException::CDBException(RETCODE retCode, const CString& detail) : m_nRetCode(retCode) {
    m_strError = OwnErrorText(retCode);
    if (!detail.IsEmpty())
        m_strError += m_strError.IsEmpty() ? detail : " " + detail;
    SetMessage(m_strError);
}

CDBException::CDBException(RETCODE retCode, const CString& error, const CString& stateNativeOrigin)
    : m_nRetCode(retCode), m_strError(error), m_strStateNativeOrigin(stateNativeOrigin) {
    SetMessage(m_strError);
}

// Appends to both strings, so text set by the constructor stays in front. A null handle leaves the
// exception as it was.
void CDBException::BuildErrorString(SQLSMALLINT handleType, SQLHANDLE handle) {
    if (!handle)
        return;
    // ODBC numbers diagnostic records from 1; the loop ends at the first number for which
    // SQLGetDiagRec returns no record.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT textLength = 0;
        SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, record, state, &native, text, sizeof text, &textLength);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            break;
        // State "00000" means success, so such a record adds nothing to the error.
        if (std::strcmp(reinterpret_cast<char*>(state), "00000") == 0)
            continue;
        CString message(reinterpret_cast<char*>(text));
        CString line;
        // IsStoreFailure searches for ",Native:" and reads the number after it; change this format
        // only together with that method.
        line.Format("State:%s,Native:%ld,Origin:", reinterpret_cast<char*>(state), static_cast<long>(native));
        // The "[vendor][component]" prefixes move from the text to the origin.
        while (!message.IsEmpty() && message[0] == '[') {
            int close = message.Find(']');
            if (close < 0)
                break;
            line += message.Left(close + 1);
            int rest = close + 1;
            if (rest < message.GetLength() && message[rest] == ' ')
                ++rest;
            message = message.Mid(rest);
        }
        m_strStateNativeOrigin += line + "\n";
        m_strError += message + "\n";
    }
    SetMessage(m_strError);
}

// True when at least one collected record comes from SQLite and its code says the database file is
// busy, locked, read-only, full, unreadable or cannot be opened. Without diagnostic records the
// answer is false.
bool CDBException::IsStoreFailure() const {
    // SQLite's primary result codes (the low byte of the driver's native error).
    constexpr long kBusy = 5, kLocked = 6, kReadOnly = 8, kIoError = 10, kFull = 13, kCantOpen = 14;
    int start = 0;
    while (start < m_strStateNativeOrigin.GetLength()) {
        int end = m_strStateNativeOrigin.Find('\n', start);
        if (end < 0)
            end = m_strStateNativeOrigin.GetLength();
        const CString record = m_strStateNativeOrigin.Mid(start, end - start);
        start = end + 1;
        const int native = record.Find(",Native:");
        if (native < 0 || record.Find("[SQLite]") < 0)
            continue;
        // The 8 is the length of ",Native:", and atol stops at the comma before "Origin". The mask
        // reduces extended codes to their primary one: 261 (0x105) gives 5, busy.
        const long code = std::atol(record.Mid(native + 8).GetString()) & 0xff;
        if (code == kBusy || code == kLocked || code == kReadOnly || code == kIoError || code == kFull ||
            code == kCantOpen)
            return true;
    }
    return false;
}

BOOL CDBException::GetErrorMessage(LPTSTR buffer, UINT maxLength, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxLength == 0)
        return FALSE;
    // One character of maxLength is reserved for the terminating zero, which the copy below
    // includes through its + 1.
    CString cut = CutText(m_strError, static_cast<int>(maxLength) - 1);
    std::memcpy(buffer, cut.GetString(), cut.GetLength() + 1);
    return TRUE;
}

// The statement's records are used when there is a statement; otherwise those of the connection,
// if it has a handle. With neither, the exception carries only the library's own text for retCode.
void AfxThrowDBException(RETCODE retCode, CDatabase* database, HSTMT hstmt) {
    CDBException e(retCode);
    if (hstmt)
        e.BuildErrorString(SQL_HANDLE_STMT, hstmt);
    else if (database && database->m_hdbc)
        e.BuildErrorString(SQL_HANDLE_DBC, database->m_hdbc);
    throw e;
}
