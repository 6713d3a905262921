#pragma once
// The one reader of delimited order, customer and product files: a header row, then records whose
// double-quoted fields may run over several lines. Inside a quoted field a doubled quote stands for
// one quote character, as spreadsheets and our own order file writer write it. Text comes out as
// UTF-8: a file that is valid UTF-8 as it is (without its byte-order mark), any other read as
// Windows-1252. The separator and the quote character are ASCII, so they never stand inside a
// converted character. A zero byte is one character of its field.
#include "Platform/Afx/String.h"

#include <cstddef>
#include <string_view>
#include <vector>

class CDelimitedFileReader {
public:
    // Read a block at a time: a file is read several times over before and while it is imported,
    // and each block read is a system call.
    static constexpr int kBlockSize = 65536;
    // A quoted field that never closes swallows at most this many further lines; the record is
    // then broken and the line past the limit is dropped.
    static constexpr int kMaxContinuationLines = 20000;

    CDelimitedFileReader(char quote, bool keepQuotes, char separator, bool quotesAtFieldStart);
    virtual ~CDelimitedFileReader();
    CDelimitedFileReader(const CDelimitedFileReader&) = delete;
    CDelimitedFileReader& operator=(const CDelimitedFileReader&) = delete;

    // Header mode 2 starts the header row at "order-id", mode 3 at "payments-status" (the two
    // Amazon report layouts, which put a report title before it); other modes take it whole.
    bool Open(const CString& fileName, int headerMode, bool upperCase);
    void Close();

    // End-of-file is only ever set, at the end of the file's last record.
    CString ReadField(bool& endOfRecord, bool& endOfFile);
    bool ReadRecord(bool& endOfFile);

    // A name beginning with "!" matches the first header, from the cursor on, that begins with
    // the rest. The search starts after the last match, so fields asked for in header order hit
    // at once and duplicate headers come back in turn.
    CString GetFieldByName(const CString& name, bool& found);
    // The header index GetFieldByName would take for the name with its cursor at cursor, and the
    // cursor moved as it would move it; -1, the cursor kept, when no header matches. For a caller
    // that asks for the same names on every record and works their indexes out once.
    int FindHeader(const CString& name, int& cursor) const;
    // Where GetFieldByName's next search starts: 0 after Open.
    int GetLookupCursor() const { return m_nLookupCursor; }
    // The field of the record read last at a header's index; empty past the record's end.
    const CString& GetFieldAt(int index) const;

    int GetHeaderCount() const { return m_HeaderNames.GetSize(); }
    // The fields the first line closed, counted as a record's are: an empty last field, which
    // names no column, still counts. For a file whose first line is already data.
    int GetHeaderFieldCount() const { return m_nHeaderFieldCount; }
    void RewindHeader() { m_nHeaderCursor = 0; }
    CString GetNextHeaderName();
    const CStringArray& GetHeaderNames() const { return m_HeaderNames; }
    const CStringArray& GetRecordFields() const { return m_RecordFields; }
    // The fields of the record as its line gave them: a trailing separator makes no field in
    // GetRecordFields, but it does close one, so a row cut short is told from a full row whose last
    // field is empty.
    int GetRecordFieldCount() const { return m_RecordFields.GetSize() + (m_bTrailingSeparator ? 1 : 0); }
    // The record read last ended inside a quoted field that never closed, at the end of the file or
    // past kMaxContinuationLines: its last field holds whatever followed, and nothing from the
    // record on can be trusted.
    bool IsRecordBroken() const { return m_bRecordBroken; }
    // A quoted field that runs over several lines keeps a CR LF where each line ended; without it
    // (the default, as the order files need) a line end reads as one blank between the texts
    // either side of it, and as nothing beside a blank or at the field's start or end.
    void SetKeepLineBreaks(bool keep) { m_bKeepLineBreaks = keep; }
    // The last physical line read, without its line end.
    CString GetCurrentLine() const { return m_strRawLine; }

private:
    static constexpr int kEndOfData = -1;

    int ReadRawByte();
    void UnreadRawByte(unsigned char byte);
    int NextChar();
    bool DecodeUtf8Source();
    void StartCharacterSource();
    CString ReadLine(bool& endOfFile);
    int ParseField(CString& field);
    // The bytes from the read position on that NextChar would hand out one by one as they are:
    // ASCII other than the line ends, none of them pending or put back. Taken from the block.
    std::string_view TakePlainBytes();

    int m_hFile = -1;
    CStringArray m_HeaderNames;
    CStringArray m_RecordFields;
    int m_nLookupCursor = 0;
    int m_nFieldCount = 0;
    int m_nHeaderFieldCount = 0;
    char m_cQuote;
    bool m_bInQuotes = false;
    bool m_bRecordBroken = false;
    bool m_bTrailingSeparator = false;
    bool m_bKeepQuotes;
    int m_nHeaderCursor = 0;
    CString m_strCurrentLine;
    int m_nPosition = 0;
    bool m_bEndOfFile = false;
    bool m_bLookaheadStarted = false;
    int m_nLookahead = kEndOfData;
    std::vector<unsigned char> m_szBuffer = std::vector<unsigned char>(kBlockSize + 1);
    size_t m_nBytesRead = kBlockSize;
    bool m_bBufferLoaded = false;
    size_t m_nReadPosition = 0;
    CString m_strRawLine;
    char m_cSeparator;
    bool m_bQuotesAtFieldStart;
    bool m_bKeepLineBreaks = false;
    CString m_strFileName;

    // Decided over the whole file at Open, so a character split by a block border never counts.
    bool m_bUtf8 = true;
    bool m_bSawInvalidUtf8 = false;
    // Bytes taken from the file but not yet used (a character that turned out not to be UTF-8),
    // and the UTF-8 bytes of a converted character still to hand out.
    unsigned char m_Unread[4];
    int m_nUnread = 0;
    unsigned char m_Pending[4];
    int m_nPending = 0;
    int m_nPendingPosition = 0;
};
