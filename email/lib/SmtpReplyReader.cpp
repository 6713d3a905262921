/*
 * Buffers raw bytes and cuts complete SMTP replies off the front; after an Append, TakeReply can
 * succeed several times before it returns false.
 */
#include "email/lib/SmtpReplyReader.h"

void CSmtpReplyReader::Append(const char* data, size_t length) {
    m_data.append(data, length);
}

bool CSmtpReplyReader::TakeReply(CString& text, int& code) {
    for (;;) {
        size_t end = m_data.find("\r\n", m_nLineStart);
        if (end == std::string::npos)
            return false;
        size_t lineLength = end - m_nLineStart;
        bool last = lineLength == 3 || (lineLength > 3 && m_data[m_nLineStart + 3] == ' ');
        if (!last) {
            // Kept in the member, so a later call resumes here: "250-A" is skipped once, then "250
            // B" ends the reply with code 250.
            m_nLineStart = end + 2;
            continue;
        }
        code = 0;
        for (size_t i = 0; i < 3; ++i) {
            char ch = m_data[m_nLineStart + i];
            if (ch < '0' || ch > '9') {
                code = 0;
                break;
            }
            code = code * 10 + (ch - '0');
        }
        text = CString(m_data.substr(0, end));
        m_data.erase(0, end + 2);
        m_nLineStart = 0;
        return true;
    }
}

void CSmtpReplyReader::Clear() {
    m_data.clear();
    m_nLineStart = 0;
}
