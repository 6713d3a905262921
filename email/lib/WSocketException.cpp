/*
 * Ties a socket error number to its text: the constructor stores both, and GetErrorMessage looks
 * the text up again by number to copy it into the caller's buffer.
 */
#include "email/lib/WSocketException.h"

#include "Platform/Win/SocketErrors.h"

#include <algorithm>
#include <cstring>

CWSocketException::CWSocketException(DWORD error) : m_nError(error) {
    const char* text = GetSocketErrorText(error);
    SetMessage(text ? CString(text) : CString());
}

BOOL CWSocketException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (error && maxError > 0)
        error[0] = '\0';
    const char* text = GetSocketErrorText(m_nError);
    if (!text || !error || maxError == 0)
        return FALSE;
    // One byte is left for the closing zero: with maxError 8 at most 7 characters are copied, and
    // a shortened text still returns TRUE.
    std::size_t length = std::min<std::size_t>(std::strlen(text), maxError - 1);
    std::memcpy(error, text, length);
    error[length] = '\0';
    return TRUE;
}

void RaiseSocketError(DWORD error) {
    throw CWSocketException(error != 0 ? error : WSAGetLastError());
}
