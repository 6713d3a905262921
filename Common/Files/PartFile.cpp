/*
 * Replaces files whole: a part is opened beside the target, filled, then committed by a rename, or
 * removed on failure. CopyFileOver runs these steps in order for a plain copy, and the last two
 * functions clear away parts left by dead writers. The part must lie in the target's folder,
 * because a rename cannot cross file systems.
 */
#include "Common/Files/PartFile.h"

#include "Common/Helpers/FileHelpers.h"
#include "Platform/Win/System.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kPartSuffix = ".part";

} // namespace

CString FolderOfFile(const CString& path) {
    CString folder, separator;
    SplitPath(ToSystemPath(path), folder, separator);
    if (!folder.IsEmpty())
        return folder;
    // An empty folder part means either a file directly under the root or a bare name, and the
    // leading slash tells which.
    return path.Left(1) == "/" ? CString("/") : CString(".");
}

bool WriteToPart(int fd, const void* data, size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, since retrying it could loop forever.
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

int OpenPartFile(const CString& target, CString& partPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For target "/a/x.db" and process 812 the first try is "/a/x.db.812.0.part". O_EXCL
        // refuses a name already in use, and only that error moves on to the next number.
        partPath.Format("%s.%d.%d%s", target, static_cast<int>(getpid()), attempt, kPartSuffix);
        int fd = open(partPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // A folder whose file system has no locks still gets the part; the name guards it.
            flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool CopyFileIntoPart(const CString& source, int fd) {
    int in = open(ToSystemPath(source), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t count = read(in, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        if (!WriteToPart(fd, buffer.data(), static_cast<size_t>(count))) {
            ok = false;
            break;
        }
    }
    close(in);
    return ok;
}

bool CommitPartFile(int fd, const CString& partPath, const CString& target) {
    // The data is flushed before the rename, so the target's name never points at contents still
    // unwritten after a power cut. A negative descriptor fails here at once, which makes the call
    // just remove the part.
    bool ok = fd >= 0 && fsync(fd) == 0;
    ok = (fd < 0 || close(fd) == 0) && ok;
    if (ok)
        ok = std::rename(partPath, target) == 0;
    if (!ok) {
        unlink(partPath);
        return false;
    }
    // Some file systems refuse to flush a folder; the file itself is on the disk by then.
    int folder = open(FolderOfFile(target), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool CopyFileOver(const CString& source, const CString& target) {
    CString partPath;
    int fd = OpenPartFile(ToSystemPath(target), partPath);
    if (fd < 0)
        return false;
    if (!CopyFileIntoPart(source, fd)) {
        close(fd);
        unlink(partPath);
        return false;
    }
    return CommitPartFile(fd, partPath, ToSystemPath(target));
}

void RemoveStalePartFiles(const CString& folder) {
    RemoveLeftoversOfDeadWriters(ToSystemPath(folder), std::string_view(), kPartSuffix);
}

void RemoveStalePartsOf(const CString& target) {
    const CString path = ToSystemPath(target);
    const std::string name = path.Mid(path.ReverseFind('/') + 1).str();
    // Without a slash ReverseFind gives -1, so Mid(0) keeps the whole name. A path ending in a
    // slash has no name and is skipped, as an empty one would match other files' parts.
    if (!name.empty())
        RemoveLeftoversOfDeadWriters(FolderOfFile(path), name, kPartSuffix);
}
