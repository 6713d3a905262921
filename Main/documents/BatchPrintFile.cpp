#include "Main/documents/BatchPrintFile.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

const char kPageBreakBlock[] = "<html><body><div class=\"new_page\"><div>&nbsp;</div></div></body></html>";

namespace {

enum class Take { Taken, Exists, Failed };

// Creating the file exclusively is what reserves the name against another run.
Take TakeFile(const CString& path) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return Take::Taken;
    }
    return errno == EEXIST ? Take::Exists : Take::Failed;
}

bool EmptyFile(const CString& path) {
    int fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::optional<struct timespec> ModifiedTime(const CString& path) {
    struct stat info {};
    if (::stat(path, &info) != 0)
        return std::nullopt;
    return info.st_mtim;
}

bool Older(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

CString Failed(const CString& path) {
    CString line;
    line.Format("The batch print file %s can't be created.", (LPCTSTR)path);
    g_Log.AddLine(line);
    return CString();
}

// The name once it is taken, or the failure's answer when taking it failed; nothing when a file
// of that name is there already and the next name is to be tried.
std::optional<CString> TakeOrFail(const CString& name) {
    switch (TakeFile(name)) {
    case Take::Taken:
        return name;
    case Take::Failed:
        return Failed(name);
    case Take::Exists:
        break;
    }
    return std::nullopt;
}

} // namespace

CString GetBatchFileName() {
    const CString base = GetProgramPath("_dwdBatchPrint");
    CString oldest;
    std::optional<struct timespec> oldestTime;
    for (long n = 0; n <= kMaxBatchFileNumber; ++n) {
        CString name;
        name.Format("%s%ld.html", (LPCTSTR)base, n);
        if (auto taken = TakeOrFail(name))
            return *taken;
        if (auto time = ModifiedTime(name); time && (!oldestTime || Older(*time, *oldestTime))) {
            oldestTime = time;
            oldest = name;
        }
    }
    // Every name is taken: the oldest file is the one least likely to be still in use.
    if (oldest.IsEmpty() || !EmptyFile(oldest))
        return Failed(base + "0.html");
    return oldest;
}

CString NextFollowOnBatchFileName(const CString& firstFile, long& serial) {
    const CString stem = firstFile.Left(firstFile.GetLength() - 5);
    CString name;
    for (long tries = 0; tries <= kMaxBatchFileNumber; ++tries, ++serial) {
        name.Format("%s%03ld.html", (LPCTSTR)stem, serial);
        if (auto taken = TakeOrFail(name))
            return *taken;
    }
    return Failed(name);
}

bool BatchFileHasDocument(const CString& batchFile) {
    struct stat info {};
    return !batchFile.IsEmpty() && ::stat(batchFile, &info) == 0 && info.st_size > 0;
}
