/*
 * Keeps each unsent message as a file with a To line, a Subject line, an empty line and then the
 * raw text. Both Keep methods go through KeepMessage, which writes header and text to a part file
 * and gives it its final name only when all of it succeeded. Load parses just the headers and
 * notes where each text starts; ReadBody uses that offset later to fetch the text, and Remove
 * deletes the file by its noted path.
 */
#include "email/lib/UnsentMail.h"

#include "Common/Files/PartFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RunLinesFile.h"
#include "Platform/Afx/Time.h"
#include "Platform/Win/Uuid.h"
#include "email/lib/SmtpCoding.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The header of a kept message: its fields and where its text starts.
bool Parse(std::ifstream& in, CUnsentMail::Message& message) {
    // A file with no empty line in its first 64 KiB is refused, so a large foreign file is not
    // read whole in search of one.
    constexpr size_t kMostHeaderBytes = 1 << 16;
    std::string head;
    size_t end = std::string::npos;
    char chunk[4096];
    // The last, short chunk puts the stream in a failed state though it brought bytes, so gcount
    // decides and not the stream.
    while (end == std::string::npos && head.size() < kMostHeaderBytes &&
           in.read(chunk, sizeof chunk).gcount() > 0) {
        head.append(chunk, static_cast<size_t>(in.gcount()));
        // Searched over all of head, because the four bytes may be split between two chunks.
        end = head.find("\r\n\r\n");
    }
    if (end == std::string::npos)
        return false;
    bool to = false;
    bool subject = false;
    // For "To: a" and "Subject: b" the empty line is found at end = 17. The lines start at 0 and
    // 7, the next start would be 19 and stops the loop, and the text begins at 21.
    for (size_t start = 0; start <= end;) {
        size_t lineEnd = head.find(kLineEnd, start);
        const std::string line = head.substr(start, lineEnd - start);
        // TakeField stands before the "||" so that it runs on every line; of a repeated field the
        // last one counts.
        to = TakeField(line, kToField, message.to) || to;
        subject = TakeField(line, kSubjectField, message.subject) || subject;
        start = lineEnd + 2;
    }
    message.bodyOffset = static_cast<long long>(end + 4);
    return to && subject;
}

} // namespace

CUnsentMail::CUnsentMail(const CString& folder)
    : m_sFolder(folder.IsEmpty() ? GetProgramPath(kFolderName) : folder) {}

namespace {

// Writes the message as a new file of the folder through a part; body writes the text.
CString KeepMessage(const CString& folder, const CString& to, const CString& subject,
                    const std::function<bool(int fd)>& body) {
    // A line break inside a field would start a new header line or end the header early, and Parse
    // would then read other fields or a wrong start of the text.
    if (!IsSafeHeaderText(to) || !IsSafeHeaderText(subject))
        return CString();
    std::error_code error;
    // The error is not looked at here: without the folder the part file cannot be opened, and that
    // ends the call.
    fs::create_directories(folder.str(), error);
    // Named by the time, so that the names sort oldest first; the random part keeps two messages
    // of one second apart.
    CString random(NewUuidText());
    random.Remove('-');
    const CString name =
        CTime::GetCurrentTime().Format("%Y%m%d-%H%M%S-") + random.Left(12) + CString(kExtension);
    const CString path = folder + "/" + name;
    const std::string head =
        std::string(kToField) + to.str() + kLineEnd + kSubjectField + subject.str() + kLineEnd + kLineEnd;
    CString partPath;
    const int fd = OpenPartFile(path, partPath);
    if (fd < 0)
        return CString();
    if (!WriteToPart(fd, head.data(), head.size()) || !body(fd)) {
        close(fd);
        unlink(partPath);
        return CString();
    }
    return CommitPartFile(fd, partPath, path) ? path : CString();
}

} // namespace

CString CUnsentMail::Keep(const CString& to, const CString& subject, const CString& body) {
    return KeepMessage(m_sFolder, to, subject, [&](int fd) {
        return WriteToPart(fd, body.GetString(), static_cast<size_t>(body.GetLength()));
    });
}

CString CUnsentMail::Keep(const CString& to, const CString& subject, const CRunLinesFile& lines) {
    return KeepMessage(m_sFolder, to, subject, [&](int fd) {
        constexpr size_t kBufferBytes = 1 << 16;
        std::string buffer;
        bool ok = true;
        const bool read = lines.ForEachLine([&](const CString& line) {
            buffer += line.str();
            buffer += kLineEnd;
            if (ok && buffer.size() >= kBufferBytes) {
                ok = WriteToPart(fd, buffer.data(), buffer.size());
                buffer.clear();
            }
        });
        // The rest below 64 KiB is written here. A failed read or write returns false, and
        // KeepMessage then drops the part, so a cut-off text never becomes a message.
        return read && ok && WriteToPart(fd, buffer.data(), buffer.size());
    });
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
    // Directory iteration has no set order; sorting the paths, which differ only in their
    // time-based names, gives oldest first.
    std::sort(paths.begin(), paths.end());
    // A file that cannot be opened or lacks either field is skipped and stays on disk.
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        Message message;
        message.path = CString(path);
        if (Parse(in, message))
            messages.push_back(message);
    }
    return messages;
}

CString CUnsentMail::ReadBody(const Message& message) {
    if (message.path.IsEmpty())
        return message.body;
    std::ifstream in(message.path.str(), std::ios::binary);
    // The offset counts bytes from the start of the file, which is why both Load and this method
    // open it in binary mode.
    in.seekg(message.bodyOffset);
    return CString(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// Also false when the file is already gone, since fs::remove reports whether it deleted something.
bool CUnsentMail::Remove(const Message& message) const {
    std::error_code error;
    return !message.path.IsEmpty() && fs::remove(message.path.str(), error);
}
