#include "Platform/Db/DBException.h"

#include <cstring>

CDBException::CDBException(RETCODE retCode, const CString& error, const CString& stateNativeOrigin)
    : m_nRetCode(retCode), m_strError(error), m_strStateNativeOrigin(stateNativeOrigin) {}

BOOL CDBException::GetErrorMessage(LPTSTR buffer, UINT maxLength, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (!buffer || maxLength == 0)
        return FALSE;
    std::strncpy(buffer, m_strError, maxLength - 1);
    buffer[maxLength - 1] = '\0';
    return TRUE;
}
