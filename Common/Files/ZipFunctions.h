#pragma once
// Single files into zip archives and every file out of one, on minizip. Nothing is shown or
// logged here: the result code tells the caller what failed, and ExtractZip lists what it could
// not write.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <cstdint>

enum ZipResult : int {
    ZipDone = 0,
    ZipNoBuffer = -1,
    ZipCannotOpen = -2, // the zip or an entry
    ZipSourceNotOpened = -3,
    ZipSourceNotRead = -4,
    ZipWriteFailed = -5,
    ZipNoDirectory = -6,
    ZipNoEntryInfo = -7,
    ZipCannotCreate = -8, // only when not going on after such files
    ZipCheckFailed = -11, // e.g. a wrong password
    ZipNoNextEntry = -12,
    ZipUnsafeEntry = -13,   // a name or entry type that would write outside the target folder
    ZipOverLimit = -14,     // more entries or more unpacked data than the caller allows
    ZipDuplicateName = -15, // two entries that would land on one file
};

// What an archive from outside may unpack to; 0 is no limit. The bytes are those really written,
// whatever sizes the archive claims.
struct ZipLimits {
    std::uint64_t maxUnpackedBytes = 0;
    std::uint64_t maxEntries = 0;
};

// The file's last-write time in local time as a DOS value (date in the high 16 bits). Returns 1
// when the file was found, 0 (value untouched) when not.
int GetFileDosTime(const CString& path, DWORD& dosTime);

// The file begins as a zip with an entry does ("PK", 3, 4): a text file never does.
bool StartsWithZipSignature(const CString& path);

// Adds one file as one entry (deflate, level 9). On success filePath becomes the zip's path.
// With uniqueName the zip path is made from the file path ("orders.zip", "orders2.zip", ...).
// The entry is named by the file path (fullPathAsEntryName), else entryName, else the file name.
int AddFileToZip(CString& filePath, const CString& zipPath, bool uniqueName, bool deleteSource,
                 const CString& entryName = CString(), bool append = false, bool fullPathAsEntryName = false,
                 const CString& password = CString());

// Extracts every entry. With a destination folder each file lands directly in it (the entry's
// folders are dropped); without one, the entry's folders are made under the current folder.
// files receives every path written and a "** ..." line for every file not written.
int ExtractZip(const CString& zipPath, const CString& destFolder, CStringArray& files,
               bool goOnAfterCreateFailure, bool overwrite, const CString& overwriteText = CString(),
               const CString& password = CString(), const ZipLimits& limits = ZipLimits());
