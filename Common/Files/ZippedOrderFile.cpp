#include "Common/Files/ZippedOrderFile.h"

#include "Common/Files/FileGen.h"
#include "Common/Files/PartFile.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/ScratchFolder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kHeadLines = 4;

// What the import's run log says of a zip that is not taken as an order file; the header test
// that follows then says what becomes of the file.
void LogRefused(const CString& importFile, const CString& reason) {
    CString line;
    line.Format("The zip %s was not unpacked as an order file: %s", importFile.GetString(),
                reason.GetString());
    g_Log.AddLine(line);
}

CString ExtractionFailure(int result) {
    switch (result) {
    case ZipCheckFailed:
        return "the order-file password does not open it";
    case ZipOverLimit:
        return "it holds more entries or unpacks to more data than the order-file limits allow";
    case ZipUnsafeEntry:
        return "an entry would be written outside its folder";
    case ZipDuplicateName:
        return "two of its entries would be written to one file";
    default: {
        CString reason;
        reason.Format("it could not be read as a zip (%d)", result);
        return reason;
    }
    }
}

// The order file replaces the zip in one step: a reader never sees a half-copied import file.
bool MoveIntoPlace(const CString& source, const CString& target) {
    if (std::rename(source, target) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    RemoveStalePartFiles(FolderOfFile(target));
    return CopyFileOver(source, target);
}

} // namespace

CString GetOrderFilePassword() {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, "\\OrderImport", "OrderFilePassword",
                                     kDefaultOrderFilePassword);
}

// A setting of 0 would lift the limit by mistake: it stands for the default.
ZipLimits GetOrderFileLimits() {
    CRegistryKey key;
    DWORD megabytes = key.ReadDword(RegKeyOrderProcessing, "\\OrderImport", "OrderFileMaxUnpackedMB",
                                    kDefaultOrderFileMaxUnpackedMB);
    DWORD entries = key.ReadDword(RegKeyOrderProcessing, "\\OrderImport", "OrderFileMaxEntries",
                                  kDefaultOrderFileMaxEntries);
    ZipLimits limits;
    limits.maxUnpackedBytes = std::uint64_t{megabytes != 0 ? megabytes : kDefaultOrderFileMaxUnpackedMB}
                              << 20;
    limits.maxEntries = entries != 0 ? entries : kDefaultOrderFileMaxEntries;
    return limits;
}

CString ExtractZippedOrderFile(const CString& importFilePath, CString& headText) {
    const CString importFile = ToSystemPath(importFilePath);
    if (!StartsWithZipSignature(importFile))
        return importFilePath;

    // Unpacked in a folder of its own, so that nothing from an archive that is rejected (or
    // from the rest of one that is accepted) stays behind anywhere.
    CScratchFolder folder("vq-order-");
    if (folder.Path().IsEmpty()) {
        CString reason;
        reason.Format("no folder could be made to unpack it in (error %d)", folder.Error());
        LogRefused(importFile, reason);
        return importFilePath;
    }
    CStringArray files;
    const int result = ExtractZip(importFile, folder.Path(), files, true, true, CString(),
                                  GetOrderFilePassword(), GetOrderFileLimits());
    const CString identityFile = folder.Path() + "/" + kOrderFileIdentityName;
    if (result != ZipDone) {
        LogRefused(importFile, ExtractionFailure(result));
        return importFilePath;
    }
    if (files.GetSize() == 0 || files.GetAt(0) != identityFile) {
        CString reason;
        if (files.GetSize() == 0)
            reason = "it holds no file";
        else if (files.GetAt(0).Left(3) == "** ")
            reason.Format("its first entry was not written (%s)", files.GetAt(0).Mid(3).GetString());
        else
            reason.Format("its first entry is not %s", kOrderFileIdentityName);
        LogRefused(importFile, reason);
        return importFilePath;
    }
    if (!MoveIntoPlace(identityFile, importFile)) {
        LogRefused(importFile, "the order file could not be put in its place");
        return importFilePath;
    }

    // The line that comes with the end of the data is not taken, so a one-line file adds nothing.
    CFileGen file;
    if (file.Open(importFile, 1)) {
        for (int i = 0; i < kHeadLines; ++i) {
            CString line;
            if (file.ReadLine(line))
                break;
            headText += line;
        }
        file.Close();
    }
    return importFilePath;
}
