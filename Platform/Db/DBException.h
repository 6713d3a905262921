#pragma once
// A failed database call: the driver's return code and its diagnostics.
#include "Platform/Afx/Exceptions.h"
#include "Platform/Afx/String.h"
#include "Platform/Db/Odbc.h"

class CDatabase;

// Failures found by the database classes themselves rather than by the driver.
constexpr RETCODE AFX_SQL_ERROR = 1000;
constexpr RETCODE AFX_SQL_ERROR_CONNECT_FAIL = AFX_SQL_ERROR + 1;
constexpr RETCODE AFX_SQL_ERROR_RECORDSET_FORWARD_ONLY = AFX_SQL_ERROR + 2;
constexpr RETCODE AFX_SQL_ERROR_EMPTY_COLUMN_LIST = AFX_SQL_ERROR + 3;
constexpr RETCODE AFX_SQL_ERROR_FIELD_SCHEMA_MISMATCH = AFX_SQL_ERROR + 4;
constexpr RETCODE AFX_SQL_ERROR_ILLEGAL_MODE = AFX_SQL_ERROR + 5;
constexpr RETCODE AFX_SQL_ERROR_MULTIPLE_ROWS_AFFECTED = AFX_SQL_ERROR + 6;
constexpr RETCODE AFX_SQL_ERROR_NO_CURRENT_RECORD = AFX_SQL_ERROR + 7;
constexpr RETCODE AFX_SQL_ERROR_NO_ROWS_AFFECTED = AFX_SQL_ERROR + 8;
constexpr RETCODE AFX_SQL_ERROR_RECORDSET_READONLY = AFX_SQL_ERROR + 9;
constexpr RETCODE AFX_SQL_ERROR_NO_DATA_FOUND = AFX_SQL_ERROR + 16;
constexpr RETCODE AFX_SQL_ERROR_FIELD_NOT_FOUND = AFX_SQL_ERROR + 26;

class CDBException : public CException {
public:
    // One of the AFX_SQL_ERROR codes above, with its own text.
    explicit CDBException(RETCODE retCode = SQL_SUCCESS, const CString& detail = CString());
    CDBException(RETCODE retCode, const CString& error, const CString& stateNativeOrigin);

    // Takes every diagnostic record of the handle: each record adds its text, without the
    // "[vendor][component]" prefixes, and a line "State:%s,Native:%ld,Origin:%s" carrying them.
    void BuildErrorString(SQLSMALLINT handleType, SQLHANDLE handle);

    BOOL GetErrorMessage(LPTSTR buffer, UINT maxLength, UINT* helpContext = nullptr) const override;

    // The database itself failed the statement, whatever it was given: SQLite found the file
    // read-only, locked past its wait, full, or its disk failing, so the same statement may work
    // later. Other drivers' failures are not told apart.
    bool IsStoreFailure() const;

    RETCODE m_nRetCode;
    CString m_strError;
    CString m_strStateNativeOrigin;
};

// Throws the diagnostics of the statement, or of the connection when there is no statement.
[[noreturn]] void AfxThrowDBException(RETCODE retCode, CDatabase* database, HSTMT hstmt);
