#include "Main/import/FailedRemoteFiles.h"

#include "Common/Settings/RegistryKey.h"

#include <cstdlib>

namespace {

constexpr const char* kFailedRemoteFilesSubkey = "\\FailedRemoteFiles";

} // namespace

// One file a line: "<size>\t<time>\t<path>", the path last so that it may hold any character but
// a line break, which a remote path cannot.
std::vector<FtpFileStamp> ReadFailedRemoteFiles(const CString& typeKey) {
    std::vector<FtpFileStamp> files;
    if (typeKey.IsEmpty())
        return files;
    const CString text =
        CRegistryKey().ReadString(RegKeyOrderProcessing, kFailedRemoteFilesSubkey, typeKey, CString());
    int start = 0;
    while (start < text.GetLength()) {
        int end = text.Find('\n', start);
        if (end < 0)
            end = text.GetLength();
        const CString line = text.Mid(start, end - start);
        start = end + 1;
        const int first = line.Find('\t');
        const int second = first < 0 ? -1 : line.Find('\t', first + 1);
        if (second < 0)
            continue;
        FtpFileStamp file;
        file.nSize = std::atoll(line.Left(first));
        file.nTime = std::atoll(line.Mid(first + 1, second - first - 1));
        file.sPath = line.Mid(second + 1);
        if (file.IsKnown() && !file.sPath.IsEmpty())
            files.push_back(file);
    }
    return files;
}

bool WriteFailedRemoteFiles(const CString& typeKey, const std::vector<FtpFileStamp>& files) {
    if (typeKey.IsEmpty())
        return false;
    CString text;
    for (const FtpFileStamp& file : files) {
        // Without its size and time a file could never be found unchanged.
        if (!file.IsKnown() || file.sPath.IsEmpty())
            continue;
        CString line;
        line.Format("%lld\t%lld\t%s\n", file.nSize, file.nTime, file.sPath.GetString());
        text += line;
    }
    // Nothing to remember is the usual case: no value is written where none is.
    CRegistryKey registry;
    if (text.IsEmpty() &&
        registry.ReadString(RegKeyOrderProcessing, kFailedRemoteFilesSubkey, typeKey, CString()).IsEmpty())
        return true;
    return registry.WriteString(RegKeyOrderProcessing, kFailedRemoteFilesSubkey, typeKey, text);
}
