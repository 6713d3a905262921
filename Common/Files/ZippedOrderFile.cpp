#include "Common/Files/ZippedOrderFile.h"

#include "Common/Files/FileGen.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Files/ZipFunctions.h"
#include "Platform/Win/ScratchFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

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
    const CString part = target + ".part";
    std::error_code error;
    if (fs::copy_file(source.str(), part.str(), fs::copy_options::overwrite_existing, error) &&
        std::rename(part, target) == 0)
        return true;
    fs::remove(part.str(), error);
    return false;
}

} // namespace

CString GetOrderFilePassword() {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, "\\OrderImport", "OrderFilePassword",
                                     kDefaultOrderFilePassword);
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
    const int result =
        ExtractZip(importFile, folder.Path(), files, true, true, CString(), GetOrderFilePassword());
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
