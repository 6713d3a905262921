#include "Platform/Win/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

CScratchFolder::CScratchFolder(const CString& prefix, const CString& parent) {
    std::string base = parent.str();
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    }
    std::string pattern = base + "/" + prefix.str() + "XXXXXX";
    if (mkdtemp(pattern.data()))
        m_path = pattern;
    else
        m_error = errno;
}

CScratchFolder::~CScratchFolder() {
    std::error_code ignored;
    if (!m_path.IsEmpty())
        std::filesystem::remove_all(m_path.str(), ignored);
}
