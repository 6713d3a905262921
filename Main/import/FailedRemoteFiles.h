#pragma once
// The remote order files of an import type whose import failed, kept in the settings store with
// their size and time: a file that has not changed since is not fetched, failed and mailed about
// again on every run, while a corrected one (or one with orders added) is fetched as usual.
#include "Common/Transfers/InternetGeneral.h"
#include "Platform/Afx/String.h"

#include <vector>

// In the order they were written; none when the type has none or the text is not ours.
std::vector<FtpFileStamp> ReadFailedRemoteFiles(const CString& typeKey);
// Replaces the type's list; false when the store refused the write.
bool WriteFailedRemoteFiles(const CString& typeKey, const std::vector<FtpFileStamp>& files);
