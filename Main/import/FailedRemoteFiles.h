#pragma once
// The remote order files of an import type whose orders were refused for what they hold, kept in
// the settings store with their size and time: a file that has not changed since is not fetched,
// failed and mailed about again on every run, while a corrected one (or one with orders added) is
// fetched as usual.
#include "Common/Transfers/InternetGeneral.h"
#include "Platform/Afx/String.h"

#include <vector>

struct FailedRemoteFile {
    FtpFileStamp stamp;
    // The orders of the file that were not imported; -1 where not known (a file of another layout,
    // or a record written before the count was kept).
    long notImported = -1;
    // The file broke off where orders after the break could not be told apart: at least that many.
    bool atLeast = false;
};

// In the order they were written; none when the type has none or the text is not ours.
std::vector<FailedRemoteFile> ReadFailedRemoteFiles(const CString& typeKey);
// Replaces the type's list; false when the store refused the write.
bool WriteFailedRemoteFiles(const CString& typeKey, const std::vector<FailedRemoteFile>& files);
