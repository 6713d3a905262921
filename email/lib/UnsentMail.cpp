#include "email/lib/UnsentMail.h"

#include "Common/Files/PartFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/Uuid.h"
#include "email/lib/SmtpCoding.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".mail";
constexpr const char* kToField = "To: ";
constexpr const char* kSubjectField = "Subject: ";
constexpr const char* kLineEnd = "\r\n";

// The text of "<field>" on the header line that starts with it.
bool TakeField(const std::string& line, const char* field, CString& value) {
    const std::string name(field);
    if (line.compare(0, name.size(), name) != 0)
        return false;
    value = CString(line.substr(name.size()));
    return true;
}

bool Parse(const std::string& bytes, CUnsentMail::Message& message) {
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    bool to = false;
    bool subject = false;
    for (size_t start = 0; start <= end;) {
        size_t lineEnd = bytes.find(kLineEnd, start);
        const std::string line = bytes.substr(start, lineEnd - start);
        to = TakeField(line, kToField, message.to) || to;
        subject = TakeField(line, kSubjectField, message.subject) || subject;
        start = lineEnd + 2;
    }
    message.body = CString(bytes.substr(end + 4));
    return to && subject;
}

} // namespace

CUnsentMail::CUnsentMail(const CString& folder)
    : m_sFolder(folder.IsEmpty() ? GetProgramPath(kFolderName) : folder) {}

CString CUnsentMail::Keep(const CString& to, const CString& subject, const CString& body) {
    if (!IsSafeHeaderText(to) || !IsSafeHeaderText(subject))
        return CString();
    std::error_code error;
    fs::create_directories(m_sFolder.str(), error);
    // Named by the time, so that the names sort oldest first; the random part keeps two messages
    // of one second apart.
    CString random(NewUuidText());
    random.Remove('-');
    const CString name =
        CTime::GetCurrentTime().Format("%Y%m%d-%H%M%S-") + random.Left(12) + CString(kExtension);
    const CString path = m_sFolder + "/" + name;
    const std::string bytes = std::string(kToField) + to.str() + kLineEnd + kSubjectField + subject.str() +
                              kLineEnd + kLineEnd + body.str();
    CString partPath;
    const int fd = OpenPartFile(path, partPath);
    if (fd < 0)
        return CString();
    if (!WriteToPart(fd, bytes.data(), bytes.size())) {
        close(fd);
        unlink(partPath);
        return CString();
    }
    return CommitPartFile(fd, partPath, path) ? path : CString();
}

std::vector<CUnsentMail::Message> CUnsentMail::Load() const {
    std::vector<Message> messages;
    std::error_code error;
    if (!fs::is_directory(m_sFolder.str(), error))
        return messages;
    RemoveStalePartFiles(m_sFolder);
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(m_sFolder.str(), error))
        if (entry.is_regular_file(error) && entry.path().extension() == kExtension)
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Message message;
        message.path = CString(path);
        if (Parse(bytes, message))
            messages.push_back(message);
    }
    return messages;
}

bool CUnsentMail::Remove(const Message& message) const {
    std::error_code error;
    return !message.path.IsEmpty() && fs::remove(message.path.str(), error);
}
