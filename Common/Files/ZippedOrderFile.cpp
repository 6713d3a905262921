#include "Common/Files/ZippedOrderFile.h"

#include "Common/Files/FileGen.h"
#include "Common/Files/PartFile.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/ScratchFolder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kHeadLines = 4;

bool StartsWithZipSignature(const CString& path) {
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    unsigned char head[4] = {};
    const size_t count = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    return count == sizeof(head) && head[0] == 0x50 && head[1] == 0x4B && head[2] == 0x03 && head[3] == 0x04;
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
    if (folder.Path().IsEmpty())
        return importFilePath;
    CStringArray files;
    const int result = ExtractZip(importFile, folder.Path(), files, true, true, CString(),
                                  GetOrderFilePassword(), GetOrderFileLimits());
    const CString identityFile = folder.Path() + "/" + kOrderFileIdentityName;
    if (result != ZipDone || files.GetSize() == 0 || files.GetAt(0) != identityFile)
        return importFilePath;
    if (!MoveIntoPlace(identityFile, importFile))
        return importFilePath;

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
