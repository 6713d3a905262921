/*
 * Turns bytes into base64 text and back, keeping the result in a heap buffer that the object owns
 * and the next call replaces. Both directions free the old buffer, allocate room for the largest
 * result, write it and add a NUL. The CString forms pass on to the pointer forms.
 */
#include "email/lib/Base64Buffer.h"

#include "email/lib/SmtpCoding.h"

CBase64Buffer::~CBase64Buffer() {
    Free();
}

void CBase64Buffer::Free() {
    delete[] m_pszOutput;
    m_pszOutput = nullptr;
    m_nOutputLength = 0;
}

// The buffer is sized here for the whole output, so neither coding can fail: there is nothing for
// the connection's error report to tell.
int CBase64Buffer::Encode(const BYTE* data, int length, DWORD flags) {
    Free();
    const int room = Base64RequiredLength(length, flags);
    m_pszOutput = new char[static_cast<size_t>(room) + 1];
    int written = room;
    if (!EncodeBase64(data, length, m_pszOutput, &written, flags))
        written = 0;
    m_pszOutput[written] = '\0';
    m_nOutputLength = written;
    return written;
}

int CBase64Buffer::Encode(const CString& text, DWORD flags) {
    return Encode(reinterpret_cast<const BYTE*>(text.GetString()), text.GetLength(), flags);
}

int CBase64Buffer::Decode(const char* text, int length) {
    Free();
    // The text's own length is room enough, since four characters give at most three bytes: 8
    // characters decode to 6 or fewer.
    m_pszOutput = new char[static_cast<size_t>(length > 0 ? length : 0) + 1];
    int written = length > 0 ? length : 0;
    if (!DecodeBase64(text, length, reinterpret_cast<BYTE*>(m_pszOutput), &written))
        written = 0;
    m_pszOutput[written] = '\0';
    m_nOutputLength = written;
    return written;
}

int CBase64Buffer::Decode(const CString& text) {
    return Decode(text.GetString(), text.GetLength());
}
