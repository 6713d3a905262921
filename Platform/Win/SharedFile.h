#pragma once
// A file in a folder that several programs and PCs share, opened the way Windows opened it with a
// share mode: "exclusively" (no other opener reads or writes meanwhile) or for reading while no
// one writes. Here the share mode is an advisory lock on the open file description (flock where
// the file system lacks those locks), so every program that uses the file must open it through
// this class; the system drops the lock when a holder dies.
// Not MFC's CSharedFile (a memory file): this one is about share modes.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

class CSharedFile {
public:
    CSharedFile() = default;
    ~CSharedFile();
    CSharedFile(const CSharedFile&) = delete;
    CSharedFile& operator=(const CSharedFile&) = delete;

    // Read and write, created when missing, never truncated, denying every other opener. An
    // attempt that fails for any reason (held elsewhere, missing or read-only folder) waits
    // pauseMs before the next; false after the last attempt failed.
    bool OpenExclusive(const CString& path, int attempts, DWORD pauseMs);
    // Read only, never created: false at once when the file cannot be opened. While a writer
    // holds the file, waits as OpenExclusive does.
    bool OpenForReading(const CString& path, int attempts, DWORD pauseMs);

    bool IsOpen() const { return m_fd >= 0; }
    const CString& GetFilePath() const { return m_strPath; }

    // Fewer bytes than asked only at the end of the file. Failures throw CFileException.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    void SeekToBegin();
    void SetLength(unsigned long long length);

    // Deletes the file while the lock is still held: deleting after the close would let another
    // program open it in between, write its slots and lose them with the file.
    void Remove();
    void Close();

private:
    bool Open(const CString& path, bool write, int attempts, DWORD pauseMs);

    int m_fd = -1;
    CString m_strPath;
};
