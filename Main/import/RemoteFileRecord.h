#pragma once
// The FTP settings of a native import type, kept in the type's file field in place of a file name:
// "#" and eight bracketed fields. The type window writes them; the import run's download and the
// removal of fetched files read them.
#include "Platform/Afx/String.h"

struct RemoteFileRecord {
    bool bDeleteAfterFetch = false;
    CString sHost;
    bool bPassive = false;
    CString sUser;
    // In plain text here; scrambled inside the stored text.
    CString sPassword;
    long nTimeoutSeconds = 0;
    long nPort = 0;
    // The remote file name or a pattern; the first file that matches is fetched.
    CString sRemoteName;
};

// A file field is a record only when it begins with "#".
bool IsRemoteFileRecord(const CString& file);
// The fields as stored: numbers as atol reads them, a missing field empty or 0, the password
// unscrambled. Gives the defaults of a new record when the text is no record.
RemoteFileRecord ParseRemoteFileRecord(const CString& file);
CString FormatRemoteFileRecord(const RemoteFileRecord& record);

// The remote name as the type window shows it: the folder before the last "/" or "\" ("/" for a
// name at the server's root, empty without a folder) and the file name or mask after it.
void SplitRemoteName(const CString& remoteName, CString& folder, CString& mask);
// The inverse; the folder's own separator is kept, "/" when it has none.
CString JoinRemoteName(const CString& folder, const CString& mask);
