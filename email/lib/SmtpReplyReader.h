#pragma once
// Assembles SMTP replies out of whatever pieces the socket hands over: a multi-line reply may
// arrive line by line, a line may be cut anywhere, and a server may send the next reply in the
// same read. Knows nothing of sockets, so the rules are tested (and fuzzed) on their own.
#include "Platform/Afx/String.h"

#include <cstddef>
#include <string>

class CSmtpReplyReader {
public:
    // A reply that grows past this without ending is refused rather than held for ever.
    static constexpr size_t kMaxReply = 1024 * 1024;

    explicit CSmtpReplyReader(size_t maxReply = kMaxReply) : m_nMaxReply(maxReply) {}

    void Append(const char* data, size_t length);

    // The first complete reply, taken out: all its lines joined by CR LF, without the final
    // CR LF, and the decimal code at the start of its last line (0 when that line does not
    // start with three digits). A reply is complete at a line whose fourth character is a
    // blank, or which is the bare three-character code ("250\r\n").
    bool TakeReply(CString& text, int& code);

    // What has come of a reply that is not complete yet.
    CString Pending() const { return CString(m_data); }
    bool HasPending() const { return !m_data.empty(); }
    bool Overflowed() const { return m_data.size() > m_nMaxReply; }
    void Clear();

private:
    std::string m_data;
    size_t m_nLineStart = 0; // lines before this are known continuation lines
    size_t m_nMaxReply;
};
