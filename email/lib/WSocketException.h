#pragma once
// A failed socket call of the SMTP client, carrying its Windows error number; the connection
// catches it and reports the number with the system's text.
#include "Platform/Afx/Exceptions.h"

class CWSocketException : public CException {
public:
    explicit CWSocketException(DWORD error);

    // The system's text for the error; FALSE with an empty buffer when there is none.
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) const override;
    const char* GetRuntimeClassName() const { return "CWSocketException"; }

    DWORD m_nError;
};

// Throws CWSocketException for error, or for the thread's last socket error when error is 0.
[[noreturn]] void RaiseSocketError(DWORD error = 0);
