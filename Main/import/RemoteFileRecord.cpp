/*
 * Converts between one line of text and the FTP settings it holds, and splits or joins the remote
 * path among them. Parsing and formatting handle the same eight fields in the same order, so a
 * change to one needs the matching change in the other.
 */
#include "Main/import/RemoteFileRecord.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Helpers/TextScrambler.h"

#include <algorithm>
#include <cstdlib>

bool IsRemoteFileRecord(const CString& file) {
    return !file.IsEmpty() && file.GetAt(0) == '#';
}

RemoteFileRecord ParseRemoteFileRecord(const CString& file) {
    RemoteFileRecord record;
    if (!IsRemoteFileRecord(file))
        return record;
    // Each field starts at the next "[", so a "]" inside one value cuts only that value.
    int position = 1;
    // The calls share position, so their order here is the field order of the stored text.
    record.bDeleteAfterFetch = std::atol(NextBracketField(file, position)) != 0;
    record.sHost = NextBracketField(file, position);
    record.bPassive = std::atol(NextBracketField(file, position)) != 0;
    record.sUser = NextBracketField(file, position);
    UnscrambleTextReversed(NextBracketField(file, position), record.sPassword);
    record.nTimeoutSeconds = std::atol(NextBracketField(file, position));
    record.nPort = std::atol(NextBracketField(file, position));
    record.sRemoteName = NextBracketField(file, position);
    return record;
}

CString FormatRemoteFileRecord(const RemoteFileRecord& record) {
    CString scrambled;
    ScrambleTextReversed(record.sPassword, scrambled);
    CString text;
    text.Format("#[%ld][%s][%ld][%s][%s][%ld][%ld][%s]", record.bDeleteAfterFetch ? 1L : 0L, record.sHost,
                record.bPassive ? 1L : 0L, record.sUser, scrambled, record.nTimeoutSeconds, record.nPort,
                record.sRemoteName);
    return text;
}

void SplitRemoteName(const CString& remoteName, CString& folder, CString& mask) {
    // The later separator of either kind wins: "in/a\b.csv" gives cut 4, folder "in/a" and mask
    // "b.csv".
    const int cut = std::max(remoteName.ReverseFind('/'), remoteName.ReverseFind('\\'));
    if (cut < 0) {
        folder.Empty();
        mask = remoteName;
        return;
    }
    // A cut at 0 keeps the separator, since an empty folder would mean that none was named.
    folder = cut == 0 ? remoteName.Left(1) : remoteName.Left(cut);
    mask = remoteName.Mid(cut + 1);
}

CString JoinRemoteName(const CString& folder, const CString& mask) {
    CString trimmed = folder;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return mask;
    // Chosen before the trimming, which leaves nothing of a folder such as "\"; that one still
    // gives "\a.csv".
    const char separator = trimmed.Find('\\') >= 0 && trimmed.Find('/') < 0 ? '\\' : '/';
    trimmed.TrimRight("/\\");
    return trimmed + separator + mask;
}
