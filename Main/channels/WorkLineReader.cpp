/*
 * Reads the file in two passes: Open scans lines until one is not UTF-8, then rewinds, and Next
 * converts each line by that one verdict. Both passes split lines through NextBytes, so Rewind
 * resets its state along with the file position.
 */
#include "Main/channels/WorkLineReader.h"

#include "Platform/Afx/CodePage.h"

CWorkLineReader::~CWorkLineReader() {
    if (m_pFile)
        std::fclose(m_pFile);
}

bool CWorkLineReader::Open(const CString& path) {
    if (m_pFile)
        std::fclose(m_pFile);
    // Not inherited by the programs a run starts.
    m_pFile = std::fopen(path.GetString(), "rbe");
    if (!m_pFile)
        return false;
    // A file is UTF-8 only when every line is: no character spans a line end.
    m_bUtf8 = true;
    Rewind();
    while (m_bUtf8 && NextBytes(m_Bytes))
        m_bUtf8 = IsUtf8(m_Bytes);
    Rewind();
    return true;
}

void CWorkLineReader::Rewind() {
    std::rewind(m_pFile);
    m_bFirst = true;
    m_bAfterCr = false;
}

bool CWorkLineReader::NextBytes(std::string& line) {
    line.clear();
    if (!m_pFile)
        return false;
    bool ended = false;
    for (int c = getc_unlocked(m_pFile); c != EOF; c = getc_unlocked(m_pFile)) {
        const bool afterCr = m_bAfterCr;
        m_bAfterCr = c == '\r';
        // The LF of a CR LF is dropped at the start of the next call, which avoids reading ahead.
        if (c == '\n' && afterCr)
            continue;
        if (c == '\r' || c == '\n') {
            ended = true;
            break;
        }
        line += static_cast<char>(c);
    }
    if (m_bFirst) {
        m_bFirst = false;
        if (line.starts_with(kUtf8ByteOrderMark))
            line.erase(0, kUtf8ByteOrderMark.size());
    }
    // An empty line counts if it had an end: "a", LF, LF gives two lines, but "a", CR, LF only
    // one.
    return ended || !line.empty();
}

bool CWorkLineReader::Next(CString& line) {
    if (!NextBytes(m_Bytes))
        return false;
    line = m_bUtf8 ? CString(m_Bytes) : CString(Cp1252ToUtf8(m_Bytes));
    return true;
}
