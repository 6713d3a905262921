#include "Platform/Win/SharedFile.h"

#include "Platform/Afx/Exceptions.h"
#include "Platform/Win/System.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file deleted and made anew while we waited for it is opened again without counting as a
// failed attempt; the cap only stops a loop on a folder that never settles.
constexpr int kMaxReopens = 1000;

bool TryLock(int fd, bool exclusive) {
    struct flock lock = {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    for (;;) {
        if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EINVAL)
            return false;
        break;
    }
    // A file system without open-file-description locks.
    for (;;) {
        if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// The lock belongs to the file we opened; the name may meanwhile stand for a new file, made after
// the holder deleted the old one. Slots written to the old one would be lost.
bool StillNamed(int fd, const char* path) {
    struct stat held = {};
    struct stat named = {};
    if (fstat(fd, &held) != 0 || stat(path, &named) != 0)
        return false;
    return held.st_nlink > 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

CSharedFile::~CSharedFile() {
    Close();
}

bool CSharedFile::OpenExclusive(const CString& path, int attempts, DWORD pauseMs) {
    return Open(path, true, attempts, pauseMs);
}

bool CSharedFile::OpenForReading(const CString& path, int attempts, DWORD pauseMs) {
    return Open(path, false, attempts, pauseMs);
}

bool CSharedFile::Open(const CString& path, bool write, int attempts, DWORD pauseMs) {
    Close();
    m_strPath = path;
    int reopens = 0;
    for (int attempt = 0; attempt < attempts;) {
        int fd = write ? open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666) : open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0 && !write)
            return false;
        if (fd >= 0) {
            if (TryLock(fd, write)) {
                if (StillNamed(fd, path)) {
                    m_fd = fd;
                    return true;
                }
                close(fd);
                if (++reopens < kMaxReopens)
                    continue;
            } else {
                close(fd);
            }
        }
        if (++attempt < attempts)
            Sleep(pauseMs);
    }
    return false;
}

UINT CSharedFile::Read(void* buffer, UINT count) {
    auto* bytes = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t got = read(m_fd, bytes + done, count - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, m_strPath);
        }
        if (got == 0)
            break;
        done += static_cast<UINT>(got);
    }
    return done;
}

void CSharedFile::Write(const void* buffer, UINT count) {
    const auto* bytes = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t put = write(m_fd, bytes + done, count - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, m_strPath);
        }
        done += static_cast<UINT>(put);
    }
}

void CSharedFile::SeekToBegin() {
    if (lseek(m_fd, 0, SEEK_SET) < 0)
        CFileException::ThrowErrno(errno, m_strPath);
}

void CSharedFile::SetLength(unsigned long long length) {
    while (ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR)
            CFileException::ThrowErrno(errno, m_strPath);
    }
}

void CSharedFile::Remove() {
    if (m_fd >= 0)
        unlink(m_strPath);
    Close();
}

void CSharedFile::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}
