/*
 * Splits one recipient text into display name and address, writes the pair back for a header, and
 * tests whether a text is one bare address. The parsing constructor stores what it finds without
 * judging it, so an address that must be valid has to pass IsSingleAddress, and text bound for a
 * header IsSafe. IsSingleAddress cuts at the one '@' and gives the left side to IsLocalPart and
 * the right side, name by name, to IsDomainLabel.
 */
#include "email/lib/SmtpAddress.h"

#include "email/lib/SmtpCoding.h"

#include <cctype>
#include <string_view>

namespace {

// Letters, digits and hyphens inside; bytes from 0x80 up for names in other scripts.
bool IsDomainLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
        return false;
    // isalnum is undefined for negative values, so the bytes are read as unsigned char.
    for (unsigned char c : label)
        if (!std::isalnum(c) && c != '-' && c < 0x80)
            return false;
    return true;
}

// Anything printable but the separators of address lists and the special characters of RFC 5322;
// an inner dot only between other characters.
bool IsLocalPart(std::string_view local) {
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string_view::npos)
        return false;
    for (unsigned char c : local)
        if (c <= 0x20 || c == 0x7F ||
            std::string_view("()<>[]:;,@\\\"").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

} // namespace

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
    // Without brackets or a comment the whole trimmed text is the address, even when it holds no
    // '@'.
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

bool CSmtpAddress::IsSingleAddress(const CString& text) {
    CString trimmed = text;
    // Only blanks: a line break is never part of an address, not even at its end.
    trimmed.Trim(" \t");
    const std::string_view address = trimmed.view();
    const size_t at = address.find('@');
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = address.substr(at + 1);
    if (!IsLocalPart(address.substr(0, at)) || domain.size() > 253)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t dot = domain.find('.', start);
        // At the last name dot is npos, which substr takes as the rest. "b.example" gives "b" with
        // start 0 and "example" with start 2; a trailing dot leaves an empty name, which is
        // refused.
        if (!IsDomainLabel(domain.substr(start, dot == std::string_view::npos ? dot : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}
