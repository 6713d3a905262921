#pragma once
// A folder nothing can be written into while the object lives, even by root (whom permissions do
// not stop): the immutable flag then, the permissions otherwise.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vqtest {

class LockedFolder {
public:
    explicit LockedFolder(const std::string& path) : m_path(path) { m_locked = Lock(true); }
    ~LockedFolder() {
        if (m_locked)
            Lock(false);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    // False where the file system or the user cannot lock it; the test then has nothing to show.
    bool Locked() const { return m_locked; }

private:
    bool Lock(bool on) {
        namespace fs = std::filesystem;
        if (geteuid() != 0) {
            fs::permissions(m_path, on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all,
                            fs::perm_options::replace);
            return true;
        }
        const int descriptor = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
        if (descriptor < 0)
            return false;
        int flags = 0;
        bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        close(descriptor);
        return done;
    }

    std::string m_path;
    bool m_locked = false;
};

} // namespace vqtest
