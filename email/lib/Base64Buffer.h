#pragma once
// Holds the last encoded or decoded text; callers read m_pszOutput and m_nOutputLength directly.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CBase64Buffer {
public:
    CBase64Buffer() = default;
    ~CBase64Buffer();
    CBase64Buffer(const CBase64Buffer&) = delete;
    CBase64Buffer& operator=(const CBase64Buffer&) = delete;

    // Flags: BASE64_FLAG_NOPAD, BASE64_FLAG_NOCRLF (SmtpCoding.h). Both return the output length.
    int Encode(const BYTE* data, int length, DWORD flags = 0);
    int Encode(const CString& text, DWORD flags = 0);
    int Decode(const char* text, int length);
    int Decode(const CString& text);

    // NUL-terminated; none until the first Encode or Decode.
    char* m_pszOutput = nullptr;
    int m_nOutputLength = 0;

private:
    void Free();
};
