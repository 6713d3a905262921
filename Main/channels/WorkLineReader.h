#pragma once
// A channel's work copy read one line at a time, as UTF-8: the file is taken as UTF-8 (without its
// byte-order mark) when all of it is, else every byte is read as Windows-1252, as the whole file
// would decode. A line ends at CR LF, LF or CR; a last line without its end counts when it holds
// anything. Only the line being read is held, whatever the file's size.
#include "Platform/Afx/String.h"

#include <cstdio>
#include <functional>
#include <string>

class CWorkLineReader {
public:
    CWorkLineReader() = default;
    ~CWorkLineReader();
    CWorkLineReader(const CWorkLineReader&) = delete;
    CWorkLineReader& operator=(const CWorkLineReader&) = delete;

    // False when the file cannot be read; errno tells why.
    bool Open(const CString& path);
    // The next line; false after the last.
    bool Next(CString& line);

private:
    // The next line's bytes as they stand.
    bool NextBytes(std::string& line);
    void Rewind();

    std::FILE* m_pFile = nullptr;
    bool m_bUtf8 = true;
    bool m_bFirst = true;
    // A CR ended the last line: an LF right after it belongs to that end.
    bool m_bAfterCr = false;
    std::string m_Bytes;
};

// The next line to write, taken from next (a line of the work copy each call, false after the
// last) and edited; false when there is none.
using WorkLineSource = std::function<bool(CString& line)>;
using WorkLineEdit = std::function<bool(const WorkLineSource& next, CString& line)>;
