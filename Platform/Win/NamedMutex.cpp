/*
 * Builds named mutexes from byte-range locks on per-name files. CreateMutexA finds the private
 * folder, opens the file, marks its presence on byte 0 and registers the new handle in g_handles.
 * The wait and release functions then work on byte 1 and mirror the result in the handle's owned
 * flag. g_handleLock guards both the set and the flags, and it is not held while a wait blocks.
 */
#include "Platform/Win/NamedMutex.h"

#include "Platform/Win/LastError.h"
#include "Platform/Win/System.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct MutexHandle {
    int fd = -1;
    bool owned = false;
};

std::mutex g_handleLock;
std::set<MutexHandle*> g_handles;

// The caller must hold g_handleLock. The pointer is only compared with the registered ones, so an
// unknown or already closed handle gives null without being dereferenced.
MutexHandle* AsMutex(HANDLE handle) {
    auto* mutex = static_cast<MutexHandle*>(handle);
    return g_handles.count(mutex) ? mutex : nullptr;
}

bool LockByte(int fd, short type, off_t byte, bool wait) {
    // Zeroed because open-file-description locks require l_pid to be 0.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// A name becomes one file name: nothing in it may reach another folder.
std::string LockFileName(const char* name) {
    std::string file;
    // For example, "Global\App" becomes "Global_App.lock".
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        file += (c == '/' || c == '\\' || c < 0x20) ? '_' : static_cast<char>(c);
    }
    if (file.empty() || file == "." || file == "..")
        file = "_" + file;
    return file + ".lock";
}

// A folder of ours, private: made when missing, used only when it is the user's own with no
// rights for anyone else (a shared /tmp lets anyone make it first).
bool MakePrivateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info = {};
    // An existing folder got past mkdir, so it is checked here. lstat does not follow a symbolic
    // link, which therefore fails S_ISDIR, and mode 0750 fails because 0750 & 077 is 050.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

CString GetUserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return CString(runtime);
    const std::string folder = "/tmp/vq-" + std::to_string(getuid());
    return MakePrivateFolder(folder) ? CString(folder.c_str()) : CString();
}

CString GetRuntimeLockFolder() {
    const CString runtime = GetUserRuntimeFolder();
    if (runtime.IsEmpty())
        return CString();
    const std::string folder = std::string(runtime.GetString()) + "/vq";
    return MakePrivateFolder(folder) ? CString(folder.c_str()) : CString();
}

HANDLE CreateMutexA(void* /*security*/, BOOL initialOwner, LPCSTR name) {
    CString folder = GetRuntimeLockFolder();
    if (folder.IsEmpty() || !name) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string path = std::string(static_cast<LPCSTR>(folder)) + "/" + LockFileName(name);
    // O_CLOEXEC matters for the locks: a started program that inherited the descriptor would share
    // them and keep them alive after this process closed its own.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Whoever gets byte 0 exclusively is the only holder; turning that into a shared lock is atomic.
    bool existed = !LockByte(fd, F_WRLCK, 0, false);
    // Waits because another creator may hold byte 0 exclusively for the moment before it turns its
    // lock into a shared one.
    if (!LockByte(fd, F_RDLCK, 0, true)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto* mutex = new MutexHandle;
    mutex->fd = fd;
    {
        std::lock_guard<std::mutex> lock(g_handleLock);
        g_handles.insert(mutex);
    }
    if (initialOwner)
        WaitForMutex(mutex, INFINITE);
    // Set last, so that nothing called above can overwrite what the caller reads.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return mutex;
}

DWORD WaitForMutex(HANDLE handle, DWORD milliseconds) {
    int fd;
    {
        std::lock_guard<std::mutex> lock(g_handleLock);
        MutexHandle* mutex = AsMutex(handle);
        if (!mutex) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Waits are not counted: however often an owning handle waits, one ReleaseMutex frees the
        // mutex.
        if (mutex->owned)
            return WAIT_OBJECT_0;
        fd = mutex->fd;
    }
    bool taken;
    if (milliseconds == INFINITE) {
        taken = LockByte(fd, F_WRLCK, 1, true);
    } else {
        DWORD start = GetTickCount();
        // A limit of 0 still makes one attempt. The unsigned difference stays right when the tick
        // count wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        while (!(taken = LockByte(fd, F_WRLCK, 1, false)) && GetTickCount() - start < milliseconds)
            Sleep(10);
    }
    if (!taken)
        return milliseconds == INFINITE ? WAIT_FAILED : WAIT_TIMEOUT;
    std::lock_guard<std::mutex> lock(g_handleLock);
    // Looked up again, since CloseMutex may have deleted the object while the lock was not held.
    if (MutexHandle* mutex = AsMutex(handle))
        mutex->owned = true;
    return WAIT_OBJECT_0;
}

BOOL ReleaseMutex(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    MutexHandle* mutex = AsMutex(handle);
    if (!mutex || !mutex->owned) {
        SetLastError(mutex ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Byte 0 stays locked, so later creators still see that the mutex exists.
    LockByte(mutex->fd, F_UNLCK, 1, false);
    mutex->owned = false;
    return TRUE;
}

BOOL CloseMutex(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    MutexHandle* mutex = AsMutex(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Unregistered before it is deleted, so later calls with this handle fail with
    // ERROR_INVALID_HANDLE.
    g_handles.erase(mutex);
    close(mutex->fd);
    delete mutex;
    return TRUE;
}
