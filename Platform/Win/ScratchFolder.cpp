/*
 * Makes a uniquely named folder in the constructor and deletes its whole tree in the destructor.
 * ParentFolder settles the place for construction, clean-up and ShortParent alike, so they agree
 * on how TMPDIR is read. The common suffix is what RemoveLeftovers passes on to pick out folders
 * made here.
 */
#include "Platform/Win/ScratchFolder.h"

#include "Platform/Win/System.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSuffix = ".vq-scratch";
constexpr const char* kShortFolder = "/tmp";
// sun_path holds 108 bytes, the last a NUL.
constexpr size_t kLongestSocketPath = 107;

std::atomic<unsigned> g_nextFolder{0};

std::string ParentFolder(const CString& parent) {
    if (!parent.IsEmpty())
        return parent.str();
    // A relative TMPDIR counts as unset, so a folder placed by it does not depend on the working
    // directory.
    const char* tmp = std::getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

} // namespace

CScratchFolder::CScratchFolder(const CString& prefix, const CString& parent) {
    std::string stem = prefix.str();
    while (!stem.empty() && (stem.back() == '-' || stem.back() == '_' || stem.back() == '.'))
        stem.pop_back();
    if (stem.empty())
        stem = "vq";
    const std::string base = ParentFolder(parent) + "/" + stem + "." + std::to_string(getpid()) + ".";
    // A taken name can only be a dead owner's that had our process id, or somebody else's doing.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = base + std::to_string(g_nextFolder++) + kSuffix;
        if (mkdir(path.c_str(), 0700) == 0) {
            m_path = path;
            return;
        }
        // An EEXIST stays here even when a later attempt succeeds, so test IsValid(), not Error(),
        // for success.
        m_error = errno;
        if (m_error != EEXIST)
            return;
    }
}

CScratchFolder::~CScratchFolder() {
    std::error_code ignored;
    if (!m_path.IsEmpty())
        std::filesystem::remove_all(m_path.str(), ignored);
}

void CScratchFolder::RemoveLeftovers(const CString& parent) {
    const std::string folder = ParentFolder(parent);
    RemoveLeftoversOfDeadWriters(folder.c_str(), std::string_view(), kSuffix, true);
    if (parent.IsEmpty() && folder != kShortFolder)
        RemoveLeftoversOfDeadWriters(kShortFolder, std::string_view(), kSuffix, true);
}

CString CScratchFolder::ShortParent(size_t room) {
    const std::string folder = ParentFolder(CString());
    // room must count the slash after the parent: below the 8 bytes of /var/tmp, 99 still fits
    // (107) and 100 goes to /tmp.
    return folder.size() + room <= kLongestSocketPath ? folder.c_str() : kShortFolder;
}
