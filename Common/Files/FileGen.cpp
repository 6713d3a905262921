/*
 * Reads a file through a block buffer and appends lines to it with plain system calls. ReadLine
 * and ReadChar both draw on NextByte, which refills the buffer through LoadBlock when it is used
 * up. ReadLine keeps one byte of lookahead in m_nCurrent, so a ReadChar after it starts behind
 * that byte. Open closes the former file first, and Close resets the reading state for the next
 * one.
 */
#include "Common/Files/FileGen.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ErrorTitle kFileGenTitle("File Gen Error", "File Gen");

} // namespace

CFileGen::CFileGen() {
    std::memset(m_szBuffer, 0, sizeof(m_szBuffer));
}

CFileGen::~CFileGen() {
    RunReported(kFileGenTitle, [&] {
        SetErrorStep(-1);
        Close();
    });
}

bool CFileGen::Open(const CString& path, int mode) {
    Close();
    int flags = O_RDONLY;
    if (mode == 2)
        flags = O_WRONLY | O_CREAT;
    else if (mode == 3)
        flags = O_RDWR | O_CREAT;
    m_hFile = ::open(ToSystemPath(path), flags | O_CLOEXEC, 0666);
    return m_hFile >= 0;
}

void CFileGen::LoadBlock() {
    ssize_t count;
    do {
        count = ::read(m_hFile, m_szBuffer, kBlockSize);
    } while (count < 0 && errno == EINTR);
    // A read error counts as the end of the data, like a read of nothing.
    m_nBlockLength = count > 0 ? static_cast<int>(count) : 0;
    m_szBuffer[m_nBlockLength] = '\0';
    m_nReadPosition = 0;
}

int CFileGen::NextByte() {
    // Assumed until a byte is in hand, so that each early return below reports the end.
    m_bAtEnd = true;
    if (m_hFile < 0)
        return kEndOfData;
    if (!m_bLoaded) {
        LoadBlock();
        m_bLoaded = true;
    }
    if (m_nReadPosition >= m_nBlockLength)
        LoadBlock();
    if (m_nReadPosition >= m_nBlockLength)
        return kEndOfData;
    m_bAtEnd = false;
    // Without the unsigned step byte 255 would become -1 and pass for kEndOfData.
    return static_cast<unsigned char>(m_szBuffer[m_nReadPosition++]);
}

char CFileGen::ReadChar() {
    const int byte = NextByte();
    return byte == kEndOfData ? '\0' : static_cast<char>(byte);
}

bool CFileGen::ReadLine(CString& line) {
    line.Empty();
    bool atEnd = true;
    RunReported(kFileGenTitle, [&] {
        SetErrorStep(-2);
        if (!m_bStarted) {
            m_bStarted = true;
            m_nCurrent = NextByte();
        }
        std::string text;
        while (m_nCurrent != '\r' && m_nCurrent != '\n' && m_nCurrent != kEndOfData) {
            text += static_cast<char>(m_nCurrent);
            m_nCurrent = NextByte();
        }
        line = std::move(text);
        if (m_nCurrent == kEndOfData)
            return;
        // For "A", CR, LF, "B" the loop stops at CR; LF is skipped and B becomes the lookahead, so
        // the call returns false. With nothing after the line end it returns true together with
        // the last line.
        m_nCurrent = NextByte();
        if (m_nCurrent == '\n')
            m_nCurrent = NextByte();
        atEnd = m_nCurrent == kEndOfData;
    });
    return atEnd;
}

bool CFileGen::WriteLine(const CString& text, bool addLineEnd) {
    bool written = false;
    RunReported(kFileGenTitle, [&] {
        SetErrorStep(-3);
        struct stat status {};
        if (m_hFile < 0 || ::fstat(m_hFile, &status) != 0)
            return;
        std::string bytes = text.str();
        if (addLineEnd)
            bytes += "\r\n";
        // Written at the end without moving the file position, so that a reader of the same
        // handle goes on where it was.
        off_t end = status.st_size;
        // A partial write resumes at end + done. A failure returns false, but bytes already
        // written stay in the file.
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t count =
                ::pwrite(m_hFile, bytes.data() + done, bytes.size() - done, end + static_cast<off_t>(done));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return;
            done += static_cast<size_t>(count);
        }
        written = true;
    });
    return written;
}

void CFileGen::Close() {
    if (m_hFile < 0)
        return;
    ::close(m_hFile);
    m_hFile = -1;
    m_bStarted = false;
    m_bLoaded = false;
    m_bAtEnd = false;
    m_nCurrent = kEndOfData;
    m_nBlockLength = 0;
    m_nReadPosition = 0;
    m_szBuffer[0] = '\0';
}
