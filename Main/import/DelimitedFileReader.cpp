#include "Main/import/DelimitedFileReader.h"

#include "Common/Helpers/FileHelpers.h"
#include "Platform/Afx/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The length a UTF-8 lead byte announces; 1 for a byte that can lead no longer character.
int Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

CDelimitedFileReader::CDelimitedFileReader(char quote, bool keepQuotes, char separator,
                                           bool quotesAtFieldStart)
    : m_cQuote(quote), m_bKeepQuotes(keepQuotes), m_cSeparator(separator),
      m_bQuotesAtFieldStart(quotesAtFieldStart) {}

CDelimitedFileReader::~CDelimitedFileReader() {
    Close();
}

bool CDelimitedFileReader::Open(const CString& fileName, int headerMode, bool upperCase) {
    Close();
    m_strFileName = fileName;
    m_RecordFields.RemoveAll();
    m_strCurrentLine.Empty();
    m_strRawLine.Empty();
    m_nPosition = 0;
    m_bInQuotes = false;
    m_bRecordBroken = false;
    m_bTrailingSeparator = false;
    m_nLookupCursor = 0;
    m_nHeaderCursor = 0;
    m_nFieldCount = 0;
    m_nHeaderFieldCount = 0;

    int file = ::open(ToSystemPath(fileName), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat status {};
    if (::fstat(file, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(file);
        return false;
    }
    m_hFile = file;
    bool utf8 = DecodeUtf8Source();
    if (::lseek(m_hFile, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    m_bUtf8 = utf8;
    StartCharacterSource();

    CString line = ReadLine(m_bEndOfFile);
    const char* start = headerMode == 2 ? "order-id" : headerMode == 3 ? "payments-status" : nullptr;
    if (start != nullptr) {
        int at = line.Find(start);
        if (at > 0)
            line = line.Mid(at);
    }
    if (!line.IsEmpty()) {
        m_strCurrentLine = line;
        m_nPosition = 0;
        for (;;) {
            CString name;
            int next = ParseField(name);
            ++m_nHeaderFieldCount;
            name.Trim();
            if (upperCase)
                name.MakeUpper();
            if (name.GetLength() >= 2 && name[0] == '"' && name[name.GetLength() - 1] == '"')
                name = name.Mid(1, name.GetLength() - 2);
            if (next >= 0 || !name.IsEmpty())
                m_HeaderNames.Add(name);
            if (next < 0)
                break;
            m_nPosition = next;
        }
        if (m_bTrailingSeparator)
            ++m_nHeaderFieldCount;
        m_strCurrentLine.Empty();
        m_nPosition = 0;
        m_bInQuotes = false;
        m_bTrailingSeparator = false;
    }
    m_nFieldCount = m_HeaderNames.GetSize();
    return true;
}

void CDelimitedFileReader::Close() {
    if (m_hFile < 0)
        return;
    ::close(m_hFile);
    m_hFile = -1;
    m_bEndOfFile = false;
    m_bLookaheadStarted = false;
    m_nLookahead = kEndOfData;
    m_bBufferLoaded = false;
    m_nReadPosition = 0;
    m_nUnread = 0;
    m_nPending = m_nPendingPosition = 0;
    m_HeaderNames.RemoveAll();
}

// The next byte of the file. A zero byte is a character of its field like any other: the importers
// refuse an order that holds one, by name, rather than lose or change it.
int CDelimitedFileReader::ReadRawByte() {
    if (m_nUnread > 0)
        return m_Unread[--m_nUnread];
    if (m_hFile < 0)
        return kEndOfData;
    if (!m_bBufferLoaded || m_nReadPosition >= m_nBytesRead) {
        if (m_bBufferLoaded && m_nBytesRead == 0)
            return kEndOfData;
        ssize_t count;
        do {
            count = ::read(m_hFile, m_szBuffer.data(), kBlockSize);
        } while (count < 0 && errno == EINTR);
        m_nBytesRead = count > 0 ? static_cast<size_t>(count) : 0;
        m_szBuffer[m_nBytesRead] = 0;
        m_nReadPosition = 0;
        m_bBufferLoaded = true;
        if (m_nBytesRead == 0)
            return kEndOfData;
    }
    return m_szBuffer[m_nReadPosition++];
}

std::string_view CDelimitedFileReader::TakePlainBytes() {
    if (m_nUnread > 0 || m_nPendingPosition < m_nPending || !m_bBufferLoaded)
        return {};
    const size_t start = m_nReadPosition;
    size_t end = start;
    while (end < m_nBytesRead) {
        const unsigned char c = m_szBuffer[end];
        if (c >= 0x80 || c == '\r' || c == '\n')
            break;
        ++end;
    }
    m_nReadPosition = end;
    return std::string_view(reinterpret_cast<const char*>(m_szBuffer.data()) + start, end - start);
}

// Bytes go back in reverse order: the last one unread is read first.
void CDelimitedFileReader::UnreadRawByte(unsigned char byte) {
    if (m_nUnread < static_cast<int>(sizeof(m_Unread)))
        m_Unread[m_nUnread++] = byte;
}

int CDelimitedFileReader::NextChar() {
    if (m_nPendingPosition < m_nPending)
        return m_Pending[m_nPendingPosition++];
    m_nPending = m_nPendingPosition = 0;
    int lead = ReadRawByte();
    if (lead == kEndOfData || lead < 0x80)
        return lead;
    unsigned char sequence[4] = {static_cast<unsigned char>(lead)};
    int length = 1;
    if (m_bUtf8) {
        const int wanted = Utf8SequenceLength(sequence[0]);
        while (length < wanted) {
            int next = ReadRawByte();
            if (next == kEndOfData)
                break;
            sequence[length++] = static_cast<unsigned char>(next);
            if ((next & 0xC0) != 0x80)
                break;
        }
        char32_t c;
        std::string_view bytes(reinterpret_cast<const char*>(sequence), static_cast<size_t>(length));
        if (length > 1 && DecodeUtf8Char(bytes, 0, c) == static_cast<size_t>(length)) {
            std::memcpy(m_Pending, sequence, static_cast<size_t>(length));
            m_nPending = length;
            m_nPendingPosition = 1;
            return m_Pending[0];
        }
        // Not UTF-8 after all (the file changed since Open, or this is the check at Open): the
        // lead byte is taken as Windows-1252 and the bytes after it are read again on their own.
        m_bSawInvalidUtf8 = true;
        for (int k = length - 1; k >= 1; --k)
            UnreadRawByte(sequence[k]);
    }
    std::string text;
    AppendUtf8(text, Cp1252ToUnicode(sequence[0]));
    std::memcpy(m_Pending, text.data(), text.size());
    m_nPending = static_cast<int>(text.size());
    m_nPendingPosition = 1;
    return m_Pending[0];
}

// Reads the whole file once as UTF-8; true when every character was UTF-8.
bool CDelimitedFileReader::DecodeUtf8Source() {
    m_bUtf8 = true;
    m_bSawInvalidUtf8 = false;
    StartCharacterSource();
    while (!m_bSawInvalidUtf8 && NextChar() != kEndOfData)
        TakePlainBytes();
    return !m_bSawInvalidUtf8;
}

void CDelimitedFileReader::StartCharacterSource() {
    m_bBufferLoaded = false;
    m_nBytesRead = kBlockSize;
    m_nReadPosition = 0;
    m_nUnread = 0;
    m_nPending = m_nPendingPosition = 0;
    m_bLookaheadStarted = false;
    m_nLookahead = kEndOfData;
    int first[3];
    int count = 0;
    while (count < 3 && (first[count] = ReadRawByte()) != kEndOfData)
        ++count;
    bool byteOrderMark = count == 3;
    for (int k = 0; k < count && byteOrderMark; ++k)
        byteOrderMark = static_cast<char>(first[k]) == kUtf8ByteOrderMark[static_cast<size_t>(k)];
    if (!byteOrderMark) {
        for (int k = count - 1; k >= 0; --k)
            UnreadRawByte(static_cast<unsigned char>(first[k]));
    }
}

// CR, LF and CR LF end a line, and so does LF LF: one LF right after a line end is swallowed.
CString CDelimitedFileReader::ReadLine(bool& endOfFile) {
    endOfFile = false;
    m_strRawLine.Empty();
    if (!m_bLookaheadStarted) {
        m_bLookaheadStarted = true;
        m_nLookahead = NextChar();
    }
    std::string line;
    while (m_nLookahead != '\r' && m_nLookahead != '\n' && m_nLookahead != kEndOfData) {
        line += static_cast<char>(m_nLookahead);
        line += TakePlainBytes();
        m_nLookahead = NextChar();
    }
    m_strRawLine = std::move(line);
    if (m_nLookahead == kEndOfData) {
        endOfFile = true;
        return m_strRawLine;
    }
    m_nLookahead = NextChar();
    if (m_nLookahead == '\n')
        m_nLookahead = NextChar();
    if (m_nLookahead == kEndOfData)
        endOfFile = true;
    return m_strRawLine;
}

// Splits the current line from the position on; returns where the next field starts, or -1 when
// this field ends the record.
int CDelimitedFileReader::ParseField(CString& field) {
    std::string text;
    int start = m_nPosition;
    int continuationLines = 0;
    // A line break inside quotes reads as one blank between the text before it and the text after
    // it ("Flat 3" and "Old Mill" make "Flat 3 Old Mill"): joined with nothing, the two words of an
    // address ran into one. At the field's start or end, or beside a blank, it adds nothing.
    bool lineBroken = false;
    char lastText = 0;
    const auto addText = [&](std::string_view piece) {
        if (piece.empty())
            return;
        if (lineBroken && lastText != 0 && !IsBlank(lastText) && !IsBlank(piece.front()))
            text += ' ';
        lineBroken = false;
        text.append(piece);
        lastText = piece.back();
    };
    for (;;) {
        const std::string& line = m_strCurrentLine.str();
        const int length = static_cast<int>(line.size());
        while (m_nPosition < length) {
            const char c = line[static_cast<size_t>(m_nPosition)];
            ++m_nPosition;
            if (c == m_cQuote) {
                if (!m_bInQuotes) {
                    if (m_nPosition - 1 == start && m_bQuotesAtFieldStart)
                        m_bInQuotes = true;
                } else if (m_nPosition < length && line[static_cast<size_t>(m_nPosition)] == m_cQuote) {
                    // A doubled quote is one quote character of the text, with quotes kept or not.
                    ++m_nPosition;
                    addText(std::string_view(&m_cQuote, 1));
                    continue;
                } else if (m_nPosition == length || line[static_cast<size_t>(m_nPosition)] == m_cSeparator) {
                    m_bInQuotes = false;
                }
                if (m_bKeepQuotes)
                    text += '"';
            } else if (c == m_cSeparator && !m_bInQuotes) {
                field = std::move(text);
                // A trailing separator makes no empty last field.
                if (m_nPosition < length)
                    return m_nPosition;
                m_bTrailingSeparator = true;
                return -1;
            } else {
                // The plain characters up to the next quote or separator go in at once.
                const size_t from = static_cast<size_t>(m_nPosition - 1);
                size_t to = static_cast<size_t>(m_nPosition);
                while (to < line.size() && line[to] != m_cQuote && line[to] != m_cSeparator)
                    ++to;
                addText(std::string_view(line).substr(from, to - from));
                m_nPosition = static_cast<int>(to);
            }
        }
        if (!m_bInQuotes)
            break;
        if (m_bEndOfFile) {
            m_bRecordBroken = true;
            break;
        }
        bool endOfFile;
        CString next = ReadLine(endOfFile);
        m_bEndOfFile = endOfFile;
        if (++continuationLines > kMaxContinuationLines) {
            m_bRecordBroken = true;
            break;
        }
        if (m_bKeepLineBreaks)
            text += "\r\n";
        else
            lineBroken = true;
        m_strCurrentLine = next;
        m_nPosition = 0;
        // The field began on an earlier line: no quote of this one stands at its start.
        start = -1;
    }
    field = std::move(text);
    return -1;
}

CString CDelimitedFileReader::ReadField(bool& endOfRecord, bool& endOfFile) {
    endOfRecord = false;
    if (m_strCurrentLine.IsEmpty()) {
        m_strCurrentLine = ReadLine(m_bEndOfFile);
        m_nPosition = 0;
        m_bRecordBroken = false;
        m_bTrailingSeparator = false;
    }
    CString field;
    int next = ParseField(field);
    if (next < 0) {
        endOfRecord = true;
        m_strCurrentLine.Empty();
        m_bInQuotes = false;
    } else {
        m_nPosition = next;
    }
    if (m_strCurrentLine.IsEmpty()) {
        endOfRecord = true;
        if (m_bEndOfFile)
            endOfFile = true;
    }
    return field;
}

bool CDelimitedFileReader::ReadRecord(bool& endOfFile) {
    m_RecordFields.RemoveAll();
    bool endOfRecord = false;
    while (!endOfFile && !endOfRecord)
        m_RecordFields.Add(ReadField(endOfRecord, endOfFile));
    m_nFieldCount = m_HeaderNames.GetSize();
    return endOfFile;
}

CString CDelimitedFileReader::GetFieldByName(const CString& name, bool& found) {
    const int index = FindHeader(name, m_nLookupCursor);
    found = index >= 0;
    return found ? GetFieldAt(index) : CString();
}

int CDelimitedFileReader::FindHeader(const CString& name, int& cursor) const {
    const bool prefix = name.GetLength() > 0 && name[0] == '!';
    const std::string_view key = prefix ? name.view().substr(1) : name.view();
    // Close empties the names but keeps the count, which must not reach past them.
    const int count = std::min(m_nFieldCount, m_HeaderNames.GetSize());
    if (count <= 0)
        return -1;
    int index = cursor >= 0 && cursor < count ? cursor : 0;
    for (int visited = 0; visited < count; ++visited, index = (index + 1) % count) {
        const std::string_view header = m_HeaderNames[index].view();
        if (header.size() < key.size())
            continue;
        if (prefix ? !header.starts_with(key) : header != key)
            continue;
        cursor = (index + 1) % count;
        return index;
    }
    return -1;
}

const CString& CDelimitedFileReader::GetFieldAt(int index) const {
    static const CString kNone;
    return index >= 0 && index < m_RecordFields.GetSize() ? m_RecordFields[index] : kNone;
}

CString CDelimitedFileReader::GetNextHeaderName() {
    if (m_nHeaderCursor < 0 || m_nHeaderCursor >= m_HeaderNames.GetSize())
        return CString();
    return m_HeaderNames[m_nHeaderCursor++];
}
