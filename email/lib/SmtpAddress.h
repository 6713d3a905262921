#pragma once
// An e-mail address with its display name.
#include "Platform/Afx/String.h"

class CSmtpAddress {
public:
    CSmtpAddress() = default;
    // "Name <address>", "address (Name)" or a bare address.
    explicit CSmtpAddress(const CString& text);
    CSmtpAddress(const CString& displayName, const CString& address);
    CSmtpAddress(const CSmtpAddress&) = default;
    CSmtpAddress& operator=(const CSmtpAddress&) = default;

    // The address alone, or "Name <address>" with the name as encoded words when encode is set.
    CString FormatForHeader(bool encode, const CString& charset) const;
    // Both parts free of line breaks and control bytes (IsSafeHeaderText).
    bool IsSafe() const;

    // The text, blanks and tabs around it aside, is one bare address "local@domain": no second address, no
    // display name, no blank or control byte, a domain of dot-separated names. An order's e-mail
    // field must be one before a customer mail goes to it.
    static bool IsSingleAddress(const CString& text);

    CString m_sDisplayName;
    CString m_sAddress;
};
