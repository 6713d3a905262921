#include "email/lib/SmtpAddress.h"

#include "email/lib/SmtpCoding.h"

CSmtpAddress::CSmtpAddress(const CString& displayName, const CString& address)
    : m_sDisplayName(displayName), m_sAddress(address) {}

CSmtpAddress::CSmtpAddress(const CString& text) {
    CString s = text;
    s.Trim();
    const int open = s.Find('<');
    const int close = open >= 0 ? s.Find('>') : -1;
    if (open >= 0 && close > open + 1) {
        m_sAddress = s.Mid(open + 1, close - open - 1);
        m_sDisplayName = s.Left(open);
        m_sDisplayName.Trim();
        return;
    }
    const int openComment = s.Find('(');
    const int closeComment = openComment >= 0 ? s.Find(')') : -1;
    if (openComment >= 0 && closeComment > openComment + 1) {
        m_sAddress = s.Left(openComment);
        m_sAddress.TrimRight();
        m_sDisplayName = s.Mid(openComment + 1, closeComment - openComment - 1);
        m_sDisplayName.Trim();
        return;
    }
    m_sAddress = s;
}

CString CSmtpAddress::FormatForHeader(bool encode, const CString& charset) const {
    if (m_sDisplayName.IsEmpty())
        return m_sAddress;
    CString text;
    text.Format("%s <%s>", encode ? EncodeHeaderText(m_sDisplayName, charset) : m_sDisplayName, m_sAddress);
    return text;
}

bool CSmtpAddress::IsSafe() const {
    return IsSafeHeaderText(m_sDisplayName) && IsSafeHeaderText(m_sAddress);
}
