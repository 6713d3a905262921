#pragma once
// A text file read line by line through a fixed block buffer, and lines appended to a file. Lines
// may end with CR, LF or CR LF. Bytes pass unchanged: the importers that read with it own their
// formats' encodings and separator bytes.
#include "Platform/Afx/String.h"

class CFileGen {
public:
    static constexpr int kBlockSize = 8092;

    CFileGen();
    virtual ~CFileGen();
    CFileGen(const CFileGen&) = delete;
    CFileGen& operator=(const CFileGen&) = delete;

    // Mode 2: write, mode 3: read and write, both creating a missing file and keeping what is in
    // it; any other mode (callers use 1): read an existing file.
    bool Open(const CString& path, int mode);
    // The next line without its line end; true once the end of the data has been reached, so the
    // last line comes back together with true. CR LF and LF LF each count as one line end.
    bool ReadLine(CString& line);
    // The next byte, or 0 at the end of the data. A zero byte of the file is a byte like any other
    // (a buyer's text may hold one): it reads as 0 too, and AtEnd tells the two apart.
    char ReadChar();
    bool AtEnd() const { return m_bAtEnd; }
    // Appends the text at the end of the file, with CR LF when asked.
    bool WriteLine(const CString& text, bool addLineEnd);
    void Close();

private:
    void LoadBlock();
    // The next byte, or kEndOfData.
    int NextByte();
    static constexpr int kEndOfData = -1;

    int m_hFile = -1;
    bool m_bStarted = false;
    int m_nCurrent = kEndOfData;
    bool m_bAtEnd = false;
    char m_szBuffer[kBlockSize + 1];
    int m_nBlockLength = 0;
    bool m_bLoaded = false;
    int m_nReadPosition = 0;
};
