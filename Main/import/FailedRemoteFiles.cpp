#include "Main/import/FailedRemoteFiles.h"

#include "Common/Settings/RegistryKey.h"

#include <cstdlib>

namespace {

constexpr const char* kFailedRemoteFilesSubkey = "\\FailedRemoteFiles";

} // namespace

// One file a line: "<size>\t<time>[:<orders not imported>[+]]\t<path>", the path last so that it may
// hold any character but a line break, which a remote path cannot. The count rides on the time so
// that a record without it, or a reader that knows none, still reads the rest.
std::vector<FailedRemoteFile> ReadFailedRemoteFiles(const CString& typeKey) {
    std::vector<FailedRemoteFile> files;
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
        FailedRemoteFile file;
        file.stamp.nSize = std::atoll(line.Left(first));
        const CString time = line.Mid(first + 1, second - first - 1);
        file.stamp.nTime = std::atoll(time);
        const int count = time.Find(':');
        if (count >= 0 && count + 1 < time.GetLength()) {
            file.notImported = std::atol(time.Mid(count + 1));
            file.atLeast = time.Right(1) == "+";
        }
        file.stamp.sPath = line.Mid(second + 1);
        if (file.stamp.IsKnown() && !file.stamp.sPath.IsEmpty())
            files.push_back(file);
    }
    return files;
}

bool WriteFailedRemoteFiles(const CString& typeKey, const std::vector<FailedRemoteFile>& files) {
    if (typeKey.IsEmpty())
        return false;
    CString text;
    for (const FailedRemoteFile& file : files) {
        // Without its size and time a file could never be found unchanged.
        if (!file.stamp.IsKnown() || file.stamp.sPath.IsEmpty())
            continue;
        CString count;
        if (file.notImported >= 0)
            count.Format(":%ld%s", file.notImported, file.atLeast ? "+" : "");
        CString line;
        line.Format("%lld\t%lld%s\t%s\n", file.stamp.nSize, file.stamp.nTime, count.GetString(),
                    file.stamp.sPath.GetString());
        text += line;
    }
    // Nothing to remember is the usual case: no value is written where none is.
    CRegistryKey registry;
    if (text.IsEmpty() &&
        registry.ReadString(RegKeyOrderProcessing, kFailedRemoteFilesSubkey, typeKey, CString()).IsEmpty())
        return true;
    return registry.WriteString(RegKeyOrderProcessing, kFailedRemoteFilesSubkey, typeKey, text);
}
