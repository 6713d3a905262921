#include "Common/Settings/RunLinesFile.h"

#include "Common/Helpers/FileHelpers.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/Uuid.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kToField = "To: ";
constexpr const char* kConditionsField = "Conditions: ";
constexpr size_t kMostHeaderBytes = 4096;

bool WriteBytes(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool TakeField(const std::string& line, const char* field, std::string& value) {
    const std::string name(field);
    if (line.compare(0, name.size(), name) != 0)
        return false;
    value = line.substr(name.size());
    return true;
}

// A writer alive on this machine holds the lock; a killed one's lock went with it.
bool LockFile(int fd) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace

CRunLinesFile::CRunLinesFile(const CString& folder)
    : m_sFolder(folder.IsEmpty() ? GetProgramPath(kFolderName) : folder) {}

CRunLinesFile::~CRunLinesFile() {
    Close();
}

void CRunLinesFile::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CRunLinesFile::Create(const Fields& fields) {
    Remove();
    m_Fields = fields;
    std::error_code error;
    fs::create_directories(ToSystemPath(m_sFolder).str(), error);
    // Named by the time, so that the names sort oldest first.
    CString random(NewUuidText());
    random.Remove('-');
    const CString path = m_sFolder + "/" + CTime::GetCurrentTime().Format("%Y%m%d-%H%M%S-") +
                         random.Left(12) + CString(kExtension);
    const int fd = ::open(ToSystemPath(path), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string header = std::string(kToField) + fields.to.str() + "\r\n" + kConditionsField +
                               std::to_string(fields.conditions) + "\r\n\r\n";
    // A recipient with a line break would forge a field of its own.
    if (fields.to.Find('\r') >= 0 || fields.to.Find('\n') >= 0 || !LockFile(fd) || !WriteBytes(fd, header)) {
        ::close(fd);
        ::unlink(ToSystemPath(path));
        return;
    }
    m_fd = fd;
    m_sPath = path;
    m_nBodyOffset = static_cast<long long>(header.size());
}

bool CRunLinesFile::Adopt(const CString& path) {
    Remove();
    const int fd = ::open(ToSystemPath(path), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!LockFile(fd)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_sPath = path;
    m_Fields = Fields();
    // A header cut short by the kill gives no recipient: the run's lines go unmailed.
    std::string head(kMostHeaderBytes, '\0');
    const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
    head.resize(n > 0 ? static_cast<size_t>(n) : 0);
    const size_t end = head.find("\r\n\r\n");
    if (end == std::string::npos) {
        m_nBodyOffset = static_cast<long long>(head.size());
        return true;
    }
    m_nBodyOffset = static_cast<long long>(end + 4);
    for (size_t start = 0; start < end;) {
        const size_t lineEnd = std::min(head.find("\r\n", start), end);
        const std::string line = head.substr(start, lineEnd - start);
        std::string value;
        if (TakeField(line, kToField, value))
            m_Fields.to = CString(value);
        else if (TakeField(line, kConditionsField, value))
            m_Fields.conditions = std::strtoul(value.c_str(), nullptr, 10);
        start = lineEnd + 2;
    }
    return true;
}

void CRunLinesFile::Append(const CString& line) {
    if (m_fd < 0) {
        m_Memory.push_back(line);
        return;
    }
    // One write a line, straight to the system: a kill after it leaves the line in the file.
    if (!WriteBytes(m_fd, line.str() + "\r\n"))
        m_Memory.push_back(line); // a full disk: the rest of the run is kept as it used to be
}

void CRunLinesFile::Clear() {
    if (m_fd >= 0 && ftruncate(m_fd, static_cast<off_t>(m_nBodyOffset)) != 0) {
        // Lines that cannot be dropped would be mailed twice: the file goes, memory takes over.
        Remove();
        return;
    }
    m_Memory.clear();
}

bool CRunLinesFile::ForEachLine(const std::function<void(const CString&)>& visit) const {
    // A last line cut by a kill before its line end is still a line of the run.
    const bool ok = m_sPath.IsEmpty() || ForEachFileLine(m_sPath, m_nBodyOffset, [&](const std::string& line, bool) {
                        visit(CString(line));
                        return true;
                    });
    for (const CString& line : m_Memory)
        visit(line);
    return ok;
}

void CRunLinesFile::Remove() {
    if (!m_sPath.IsEmpty())
        ::unlink(ToSystemPath(m_sPath));
    Close();
    m_sPath.Empty();
    m_nBodyOffset = 0;
    m_Memory.clear();
    m_Memory.shrink_to_fit();
}

std::vector<CString> CRunLinesFile::FindLeftovers() const {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ToSystemPath(m_sFolder).str(), error))
        if (entry.is_regular_file(error) && entry.path().extension() == kExtension)
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<CString> leftovers;
    for (const std::string& path : paths) {
        if (path == ToSystemPath(m_sPath).str())
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (LockFile(fd))
            leftovers.push_back(CString(path));
        ::close(fd);
    }
    return leftovers;
}
