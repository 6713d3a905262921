#pragma once
// A folder of our own for work in progress, removed with its contents when the object goes.
// Its name, "<prefix>.<pid>.<n>.vq-scratch", carries the process that owns it, so that a later
// start can tell the folders of a killed run from those of a program still at work.
#include "Platform/Afx/String.h"

class CScratchFolder {
public:
    // Made in the parent folder, or in TMPDIR (else /tmp) when the parent is empty; its name
    // begins with the prefix (a "-", "_" or "." ending it gives way to the dot).
    explicit CScratchFolder(const CString& prefix, const CString& parent = CString());
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Empty when the folder could not be made; Error() then holds the system's error number.
    const CString& Path() const { return m_path; }
    bool IsValid() const { return !m_path.IsEmpty(); }
    int Error() const { return m_error; }
    CString operator/(const char* name) const { return m_path + "/" + name; }

    // Removes the scratch folders in the parent (TMPDIR, else /tmp, when empty) whose owners are
    // no longer running: what a killed run left. A living owner's folders are kept. With no parent,
    // /tmp is looked at too, for the folders that ShortParent put there.
    static void RemoveLeftovers(const CString& parent = CString());

    // The parent for a scratch folder that a program will put a local socket in, `room` bytes
    // below the parent: TMPDIR when the socket's path stays within the 107 bytes a socket's path
    // may have, else /tmp.
    static CString ShortParent(size_t room);

private:
    CString m_path;
    int m_error = 0;
};
