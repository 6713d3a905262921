#pragma once
// A failed database call: the driver's return code and its diagnostics.
#include "Platform/Afx/Exceptions.h"
#include "Platform/Afx/String.h"

using RETCODE = short;

class CDBException : public CException {
public:
    CDBException(RETCODE retCode, const CString& error, const CString& stateNativeOrigin);

    BOOL GetErrorMessage(LPTSTR buffer, UINT maxLength, UINT* helpContext = nullptr) const override;

    RETCODE m_nRetCode;
    CString m_strError;
    CString m_strStateNativeOrigin;
};
