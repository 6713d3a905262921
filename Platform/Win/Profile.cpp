#include "Platform/Win/Profile.h"

#include "Platform/Afx/CodePage.h"
#include "Platform/Win/SharedFile.h"
#include "Platform/Win/System.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

// Outside the unnamed namespace: the snapshot's entries, a type with linkage, keep it.
enum class LineKind { Blank, Comment, Section, Key, Other };

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view s) {
    size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return CString(a).CompareNoCase(CString(b)) == 0;
}

bool HasLineBreak(const char* text) {
    return text && std::strpbrk(text, "\r\n") != nullptr;
}

// Where a write lands: the file a link points at (the link itself stays), its folder and name.
struct IniPlace {
    std::string target;
    std::string folder;
    std::string name;

    std::string Beside(const std::string& file) const { return folder + "/" + file; }
};

IniPlace PlaceOf(const char* path) {
    IniPlace place;
    place.target = path;
    if (char* resolved = ::realpath(path, nullptr)) {
        place.target = resolved;
        std::free(resolved);
    }
    size_t slash = place.target.rfind('/');
    place.folder =
        slash == std::string::npos ? std::string(".") : place.target.substr(0, slash == 0 ? 1 : slash);
    place.name = slash == std::string::npos ? place.target : place.target.substr(slash + 1);
    return place;
}

std::string TemporaryName(const IniPlace& place, unsigned number) {
    return "." + place.name + "." + std::to_string(::getpid()) + "." + std::to_string(number) + ".tmp";
}

// Names a read could never find again: a key that reads as a section header or a comment or that
// holds the "=" closing every key, a section name holding the "]" closing its header.
bool IsReadableKey(const char* key) {
    std::string_view name = Trim(key);
    return !name.starts_with('[') && !name.starts_with(';') && name.find('=') == std::string_view::npos;
}

bool IsReadableSection(const char* section) {
    return std::strchr(section, ']') == nullptr;
}

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // trimmed, valid when hasValue
    bool hasValue = false;
};

ParsedLine ParseLine(std::string_view text) {
    ParsedLine parsed;
    std::string_view line = Trim(text);
    if (line.empty())
        return parsed;
    if (line[0] == ';') {
        parsed.kind = LineKind::Comment;
    } else if (line[0] == '[') {
        size_t close = line.find(']');
        if (close == std::string_view::npos) {
            parsed.kind = LineKind::Other;
        } else {
            parsed.kind = LineKind::Section;
            parsed.name = Trim(line.substr(1, close - 1));
        }
    } else {
        parsed.kind = LineKind::Key;
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            parsed.name = line;
        } else {
            parsed.name = Trim(line.substr(0, equals));
            parsed.value = Trim(line.substr(equals + 1));
            parsed.hasValue = true;
        }
    }
    return parsed;
}

struct Line {
    std::string text; // decoded, without its line end
    std::string end;  // "\r\n", "\n", or "" on a last line that has none
};

// One INI file as lines. Loaded per call: other programs change the files between our calls.
class IniFile {
public:
    enum class LoadResult { Loaded, Missing, Failed };

    LoadResult Load(const char* path) {
        m_path = path;
        std::string bytes;
        LoadResult result = ReadBytes(path, bytes);
        if (result != LoadResult::Loaded)
            return result;
        m_exists = true;
        m_encoding = DetectTextEncoding(bytes);
        Split(DecodeText(bytes, m_encoding));
        return LoadResult::Loaded;
    }

    static LoadResult ReadBytes(const char* path, std::string& bytes) {
        FILE* file = std::fopen(path, "rb");
        if (!file)
            return errno == ENOENT ? LoadResult::Missing : LoadResult::Failed;
        char block[65536];
        size_t count;
        while ((count = std::fread(block, 1, sizeof(block), file)) > 0)
            bytes.append(block, count);
        bool failed = std::ferror(file) != 0;
        std::fclose(file);
        return failed ? LoadResult::Failed : LoadResult::Loaded;
    }

    bool Save() const;

    // The index of the first header of the section, or -1.
    int FindSection(std::string_view name) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            ParsedLine parsed = ParseLine(lines[i].text);
            if (parsed.kind == LineKind::Section && SameName(parsed.name, name))
                return static_cast<int>(i);
        }
        return -1;
    }

    // The index after the last line of the section that starts at header.
    int SectionEnd(int header) const {
        size_t i = static_cast<size_t>(header) + 1;
        while (i < lines.size() && ParseLine(lines[i].text).kind != LineKind::Section)
            ++i;
        return static_cast<int>(i);
    }

    // The index of the last line of the section that is not blank (the header when all are).
    int LastContentLine(int header) const {
        int last = header;
        for (int i = header + 1, end = SectionEnd(header); i < end; ++i) {
            if (ParseLine(lines[static_cast<size_t>(i)].text).kind != LineKind::Blank)
                last = i;
        }
        return last;
    }

    int FindKey(int header, std::string_view key) const {
        for (int i = header + 1, end = SectionEnd(header); i < end; ++i) {
            ParsedLine parsed = ParseLine(lines[static_cast<size_t>(i)].text);
            if (parsed.kind == LineKind::Key && SameName(parsed.name, key))
                return i;
        }
        return -1;
    }

    // Inserts a line before index, giving the line before it a line end when it had none.
    void InsertLine(int index, std::string text) {
        if (index > 0 && lines[static_cast<size_t>(index) - 1].end.empty())
            lines[static_cast<size_t>(index) - 1].end = NewLineEnd();
        lines.insert(lines.begin() + index, Line{std::move(text), NewLineEnd()});
    }

    void AppendLine(std::string text) { InsertLine(static_cast<int>(lines.size()), std::move(text)); }

    void EraseLines(int first, int last) { lines.erase(lines.begin() + first, lines.begin() + last); }

    // Removes the section that starts at header (-1: none, which leaves the file untouched) and
    // saves.
    bool RemoveSection(int header) {
        if (header < 0)
            return true;
        EraseLines(header, SectionEnd(header));
        return Save();
    }

    std::vector<Line> lines;

private:
    void Split(const std::string& text) {
        size_t start = 0;
        while (start < text.size()) {
            size_t lf = text.find('\n', start);
            if (lf == std::string::npos) {
                lines.push_back(Line{text.substr(start), ""});
                break;
            }
            bool crlf = lf > start && text[lf - 1] == '\r';
            size_t length = lf - start - (crlf ? 1 : 0);
            lines.push_back(Line{text.substr(start, length), crlf ? "\r\n" : "\n"});
            start = lf + 1;
        }
    }

    std::string NewLineEnd() const {
        for (const Line& line : lines) {
            if (!line.end.empty())
                return line.end;
        }
        return "\r\n";
    }

    std::string m_path;
    bool m_exists = false;
    TextEncoding m_encoding; // a new file is UTF-8
};

bool WriteAllBytes(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

bool IniFile::Save() const {
    std::string text;
    for (const Line& line : lines)
        text += line.text + line.end;
    std::string bytes;
    // Text the code page cannot hold makes the file UTF-8, which holds every line as it was read;
    // a "?" in its place would lose it without a word.
    if (!EncodeText(text, m_encoding, bytes))
        EncodeText(text, TextEncoding{}, bytes);

    struct stat status {};
    bool existed = m_exists && ::stat(m_path.c_str(), &status) == 0;
    const IniPlace place = PlaceOf(m_path.c_str());

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = place.Beside(TemporaryName(place, counter++));
        // 0666 lets the umask decide for a new file, as creating it in place would.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = WriteAllBytes(fd, bytes) && (!existed || ::fchmod(fd, status.st_mode & 07777) == 0) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temp.c_str(), place.target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new name must outlast a power cut as well as the new bytes.
    int folder = ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Writers read, change and replace the whole file. Other programs (the scheduler, the order
// processor, the main program) change the same files, so the whole read-change-write holds a lock
// file beside the INI file: not the INI file itself, which the rename replaces by a new one that
// the old lock does not cover. The lock file is removed while still held (the lock class opens it
// again when its name has gone meanwhile), so no trace is left in the folder.
std::mutex g_writeLock;
constexpr int kLockAttempts = 6000;
constexpr DWORD kLockPauseMs = 5;

template <class Change> BOOL RewriteLocked(LPCSTR fileName, Change change) {
    std::lock_guard<std::mutex> threadLock(g_writeLock);
    const IniPlace place = PlaceOf(fileName);
    CSharedFile lock;
    // A folder we cannot write to takes no lock file; nor can the file be rewritten there, but a
    // change that leaves it as it is still succeeds.
    bool locked = ::access(place.folder.c_str(), W_OK | X_OK) == 0;
    if (locked && !lock.OpenExclusive(CString(place.Beside("." + place.name + ".lock").c_str()),
                                      kLockAttempts, kLockPauseMs))
        return FALSE;
    IniFile ini;
    BOOL result = ini.Load(fileName) == IniFile::LoadResult::Failed ? FALSE : change(ini);
    if (locked) {
        // Only this file's leftovers, while its lock keeps its other writers out.
        RemoveLeftoversOfDeadWriters(place.folder.c_str(), "." + place.name, ".tmp");
        lock.Remove();
    }
    return result;
}

std::string DefaultText(LPCSTR def) {
    std::string text = def ? def : "";
    size_t end = text.find_last_not_of(" \t");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

DWORD CopyText(std::string_view text, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    if (text.size() < size) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return static_cast<DWORD>(text.size());
    }
    CString cut = CutText(CString(text), static_cast<int>(size - 1));
    std::memcpy(buffer, cut.GetString(), static_cast<size_t>(cut.GetLength()));
    buffer[cut.GetLength()] = '\0';
    return size - 1;
}

DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    size_t needed = 1;
    for (const std::string& item : items)
        needed += item.size() + 1;
    size_t position = 0;
    if (needed <= size) {
        for (const std::string& item : items) {
            std::memcpy(buffer + position, item.data(), item.size());
            position += item.size();
            buffer[position++] = '\0';
        }
        buffer[position] = '\0';
        if (position + 1 < size)
            buffer[position + 1] = '\0';
        return static_cast<DWORD>(position);
    }
    // The texts that fit whole, then as much of the next as fits, then two NULs.
    const size_t limit = size - 2;
    for (const std::string& item : items) {
        if (position + item.size() + 1 <= limit) {
            std::memcpy(buffer + position, item.data(), item.size());
            position += item.size();
            buffer[position++] = '\0';
            continue;
        }
        CString cut = CutText(CString(item), static_cast<int>(limit - position));
        std::memcpy(buffer + position, cut.GetString(), static_cast<size_t>(cut.GetLength()));
        position += static_cast<size_t>(cut.GetLength());
        break;
    }
    std::memset(buffer + position, 0, size - position);
    return size - 2;
}

// A file that cannot be read reads like a missing one.
IniFile LoadForReading(LPCSTR fileName) {
    IniFile ini;
    if (fileName)
        ini.Load(fileName);
    return ini;
}

std::vector<std::string> LinesFromList(LPCSTR list) {
    std::vector<std::string> lines;
    for (const char* p = list; p && *p; p += std::strlen(p) + 1)
        lines.emplace_back(p);
    return lines;
}

UINT ParseWindowsInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        char prefix = text[i + 1];
        if (prefix == 'x' || prefix == 'X')
            base = 16;
        else if (prefix == 'o' || prefix == 'O')
            base = 8;
        else if (prefix == 'b' || prefix == 'B')
            base = 2;
        if (base != 10)
            i += 2;
    }
    UINT value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        if (digit >= base)
            break;
        value = value * base + digit;
    }
    return negative ? 0u - value : value;
}

// Finds the value of a key as a single read sees it: false when the section, the key or its
// "=" is missing.
bool FindValue(const IniFile& ini, LPCSTR section, LPCSTR key, std::string& value) {
    int header = ini.FindSection(Trim(section));
    if (header < 0)
        return false;
    int line = ini.FindKey(header, Trim(key));
    if (line < 0)
        return false;
    ParsedLine parsed = ParseLine(ini.lines[static_cast<size_t>(line)].text);
    if (!parsed.hasValue)
        return false;
    value = std::string(StripQuotes(parsed.value));
    return true;
}

// One write as WritePrivateProfileStringA takes it, checked and converted to UTF-8.
struct PreparedWrite {
    std::string section;
    std::optional<std::string> key;   // none: the section goes
    std::optional<std::string> value; // none: the key goes
};

std::optional<PreparedWrite> PrepareWrite(LPCSTR section, LPCSTR key, LPCSTR value) {
    if (!section || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        !IsReadableSection(section) || (key && !IsReadableKey(key)))
        return std::nullopt;
    // Bytes that are not UTF-8 are Windows-1252 text, as in a file: written as they stand they
    // would turn a UTF-8 file into one that every later read takes for Windows-1252.
    PreparedWrite write;
    write.section = MixedToUtf8(section);
    if (key)
        write.key = MixedToUtf8(key);
    if (key && value)
        write.value = MixedToUtf8(value);
    return write;
}

enum class WriteEffect { Unchanged, Changed };

// Applies writes to a loaded file one after the other, each exactly as a write of its own would
// change the file. The header of the section written last is kept, and the names of the sections
// the file holds are known, so that writing a whole file costs no search per key.
class WriteCursor {
public:
    explicit WriteCursor(IniFile& ini) : m_ini(ini) {
        for (const Line& line : ini.lines) {
            ParsedLine parsed = ParseLine(line.text);
            if (parsed.kind == LineKind::Section)
                m_present.insert(FoldAscii(parsed.name));
        }
    }

    WriteEffect Apply(const PreparedWrite& write) {
        std::string_view name = Trim(write.section);
        int header = FindSection(name);
        if (!write.key) {
            m_lastHeader = -1;
            if (header < 0)
                return WriteEffect::Unchanged;
            m_ini.EraseLines(header, m_ini.SectionEnd(header));
            ForgetKeys();
            // Another section of the same name may follow; the names are read again when asked.
            m_present.clear();
            m_exact = false;
            return WriteEffect::Changed;
        }
        std::string_view keyName = Trim(*write.key);
        int line = -1;
        if (header >= 0) {
            KnowKeys(header);
            if (IsAscii(keyName)) {
                auto found = m_keyLines.find(FoldAscii(keyName));
                line = found == m_keyLines.end() ? -1 : found->second;
            } else {
                line = m_ini.FindKey(header, keyName);
            }
        }
        if (!write.value) {
            if (line < 0)
                return WriteEffect::Unchanged;
            m_ini.EraseLines(line, line + 1);
            ForgetKeys();
            return WriteEffect::Changed;
        }
        if (header < 0) {
            m_ini.AppendLine("[" + std::string(name) + "]");
            m_lastHeader = static_cast<int>(m_ini.lines.size()) - 1;
            m_lastName = std::string(name);
            m_present.insert(FoldAscii(name));
            m_ini.AppendLine(std::string(keyName) + "=" + *write.value);
        } else if (line >= 0) {
            // The name keeps the spelling the file gave it.
            std::string stored(ParseLine(m_ini.lines[static_cast<size_t>(line)].text).name);
            m_ini.lines[static_cast<size_t>(line)].text = stored + "=" + *write.value;
        } else {
            // Below the section's last line that is not blank: only blank lines of the section and
            // the sections after it move.
            const int at = m_lastContent + 1;
            m_ini.InsertLine(at, std::string(keyName) + "=" + *write.value);
            m_keyLines.emplace(FoldAscii(keyName), at);
            m_lastContent = at;
        }
        return WriteEffect::Changed;
    }

private:
    // ASCII letters folded; other bytes as they are (a Latin-1 letter in either case then misses
    // the set and takes the search, which compares as the reads do).
    static std::string FoldAscii(std::string_view name) {
        std::string folded(name);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    static bool IsAscii(std::string_view name) {
        for (char c : name)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }

    int FindSection(std::string_view name) {
        if (m_lastHeader >= 0 && m_lastName == name)
            return m_lastHeader;
        // Headers before the one found move when lines are inserted above them: only the section
        // being written keeps its remembered header.
        if (m_exact && IsAscii(name) && m_present.count(FoldAscii(name)) == 0)
            return -1;
        int header = m_ini.FindSection(name);
        m_lastHeader = header;
        m_lastName = std::string(name);
        return header;
    }

    // The keys of the section being written, by their names with ASCII letters folded (the first
    // line of a name when it is there twice), and its last line that is not blank: a batch of
    // many keys into one section would otherwise read the whole section again for each.
    void KnowKeys(int header) {
        if (m_keysHeader == header)
            return;
        m_keysHeader = header;
        m_keyLines.clear();
        m_lastContent = header;
        for (int i = header + 1, end = m_ini.SectionEnd(header); i < end; ++i) {
            ParsedLine parsed = ParseLine(m_ini.lines[static_cast<size_t>(i)].text);
            if (parsed.kind == LineKind::Blank)
                continue;
            m_lastContent = i;
            if (parsed.kind == LineKind::Key)
                m_keyLines.emplace(FoldAscii(parsed.name), i);
        }
    }
    // After lines were removed: the remembered lines may have moved.
    void ForgetKeys() {
        m_keysHeader = -1;
        m_keyLines.clear();
    }

    IniFile& m_ini;
    int m_keysHeader = -1;
    std::unordered_map<std::string, int> m_keyLines;
    int m_lastContent = -1;
    std::set<std::string> m_present;
    // m_present holds every section of the file.
    bool m_exact = true;
    int m_lastHeader = -1;
    std::string m_lastName;
};

} // namespace

CString DecodeProfileText(std::string_view bytes) {
    return CString(DecodeText(bytes, DetectTextEncoding(bytes)));
}

CString ReadProfileText(LPCSTR fileName) {
    std::string bytes;
    if (!fileName || IniFile::ReadBytes(fileName, bytes) != IniFile::LoadResult::Loaded)
        return CString();
    return DecodeProfileText(bytes);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
    if (!buffer || size == 0)
        return 0;
    IniFile ini = LoadForReading(fileName);
    if (!section) {
        std::vector<std::string> names;
        for (const Line& line : ini.lines) {
            ParsedLine parsed = ParseLine(line.text);
            if (parsed.kind == LineKind::Section)
                names.emplace_back(parsed.name);
        }
        return CopyList(names, buffer, size);
    }
    if (!key) {
        std::vector<std::string> keys;
        int header = ini.FindSection(Trim(section));
        if (header >= 0) {
            for (int i = header + 1, end = ini.SectionEnd(header); i < end; ++i) {
                ParsedLine parsed = ParseLine(ini.lines[static_cast<size_t>(i)].text);
                if (parsed.kind == LineKind::Key)
                    keys.emplace_back(parsed.name);
            }
        }
        return CopyList(keys, buffer, size);
    }
    std::string value;
    if (!FindValue(ini, section, key, value))
        value = DefaultText(def);
    return CopyText(value, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR fileName) {
    if (!section || !key)
        return static_cast<UINT>(def);
    IniFile ini = LoadForReading(fileName);
    std::string value;
    if (!FindValue(ini, section, key, value) || value.empty())
        return static_cast<UINT>(def);
    return ParseWindowsInt(value);
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
    if (!buffer || size == 0)
        return 0;
    IniFile ini = LoadForReading(fileName);
    std::vector<std::string> lines;
    int header = section ? ini.FindSection(Trim(section)) : -1;
    if (header >= 0) {
        for (int i = header + 1, end = ini.SectionEnd(header); i < end; ++i) {
            ParsedLine parsed = ParseLine(ini.lines[static_cast<size_t>(i)].text);
            if (parsed.kind == LineKind::Key)
                lines.push_back(std::string(parsed.name) +
                                (parsed.hasValue ? "=" + std::string(parsed.value) : std::string()));
            else if (parsed.kind == LineKind::Other)
                lines.emplace_back(Trim(ini.lines[static_cast<size_t>(i)].text));
        }
    }
    return CopyList(lines, buffer, size);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName) {
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, buffer, size, fileName);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!fileName)
        return FALSE;
    std::optional<PreparedWrite> write = PrepareWrite(section, key, value);
    if (!write)
        return FALSE;
    return RewriteLocked(fileName, [&](IniFile& ini) -> BOOL {
        WriteCursor cursor(ini);
        const WriteEffect effect = cursor.Apply(*write);
        return effect == WriteEffect::Unchanged ? TRUE : ini.Save();
    });
}

bool CanWritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return PrepareWrite(section, key, value).has_value();
}

BOOL WritePrivateProfileStrings(const std::vector<ProfileWrite>& writes, LPCSTR fileName,
                                std::vector<bool>* taken) {
    std::vector<bool> accepted(writes.size(), false);
    std::vector<PreparedWrite> prepared;
    prepared.reserve(writes.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        const ProfileWrite& write = writes[i];
        std::optional<PreparedWrite> one =
            PrepareWrite(write.section.c_str(), write.key ? write.key->c_str() : nullptr,
                         write.value ? write.value->c_str() : nullptr);
        if (!one)
            continue;
        accepted[i] = true;
        prepared.push_back(std::move(*one));
    }
    BOOL saved = FALSE;
    if (fileName)
        saved = prepared.empty() ? TRUE : RewriteLocked(fileName, [&](IniFile& ini) -> BOOL {
            WriteCursor cursor(ini);
            bool changed = false;
            for (const PreparedWrite& write : prepared)
                changed = cursor.Apply(write) == WriteEffect::Changed || changed;
            return changed ? ini.Save() : TRUE;
        });
    if (!saved)
        accepted.assign(writes.size(), false);
    if (taken)
        *taken = std::move(accepted);
    return saved;
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName) {
    if (!section || !fileName || HasLineBreak(section) || !IsReadableSection(section))
        return FALSE;
    std::vector<std::string> newLines = LinesFromList(lines);
    for (std::string& line : newLines) {
        // A header among the lines would cut the section in two.
        if (HasLineBreak(line.c_str()) || ParseLine(line).kind == LineKind::Section)
            return FALSE;
        line = MixedToUtf8(line);
    }
    const std::string sectionText = MixedToUtf8(section);
    return RewriteLocked(fileName, [&](IniFile& ini) -> BOOL {
        std::string_view name = Trim(sectionText);
        int header = ini.FindSection(name);
        if (!lines)
            return ini.RemoveSection(header);
        if (header < 0) {
            ini.AppendLine("[" + std::string(name) + "]");
            for (std::string& line : newLines)
                ini.AppendLine(std::move(line));
        } else {
            ini.EraseLines(header + 1, ini.LastContentLine(header) + 1);
            int at = header + 1;
            for (std::string& line : newLines)
                ini.InsertLine(at++, std::move(line));
        }
        return ini.Save();
    });
}

// The sections of a file in file order, each with its lines as the reads see them.
struct CProfileSnapshot::Data {
    struct Entry {
        LineKind kind = LineKind::Blank;
        std::string name;
        std::string value;
        bool hasValue = false;
        std::string text; // the trimmed line, for lines that are no key
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections;
    // Sections by their name with ASCII letters folded, in file order.
    std::map<std::string, std::vector<size_t>> byFoldedName;

    static std::string Fold(std::string_view name) {
        std::string folded(name);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }

    const Section* Find(std::string_view name) const {
        name = Trim(name);
        bool ascii = true;
        for (char c : name)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) {
            auto found = byFoldedName.find(Fold(name));
            if (found == byFoldedName.end())
                return nullptr;
            for (size_t index : found->second)
                if (SameName(sections[index].name, name))
                    return &sections[index];
            return nullptr;
        }
        for (const Section& section : sections)
            if (SameName(section.name, name))
                return &section;
        return nullptr;
    }

    // The first key of that name in the first section of that name, as FindValue finds it.
    const Entry* FindKey(std::string_view section, std::string_view key) const {
        const Section* found = Find(section);
        if (!found)
            return nullptr;
        key = Trim(key);
        for (const Entry& entry : found->entries)
            if (entry.kind == LineKind::Key && SameName(entry.name, key))
                return &entry;
        return nullptr;
    }
};

CProfileSnapshot::CProfileSnapshot() : m_data(std::make_unique<Data>()) {}

CProfileSnapshot::CProfileSnapshot(LPCSTR fileName) : CProfileSnapshot() {
    IniFile ini;
    m_bLoaded = fileName && ini.Load(fileName) == IniFile::LoadResult::Loaded;
    Data::Section* current = nullptr;
    for (const Line& line : ini.lines) {
        ParsedLine parsed = ParseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            m_data->byFoldedName[Data::Fold(parsed.name)].push_back(m_data->sections.size());
            m_data->sections.push_back(Data::Section{std::string(parsed.name), {}});
            current = &m_data->sections.back();
            continue;
        }
        // Lines before the first header belong to no section a read can name.
        if (!current || parsed.kind == LineKind::Blank || parsed.kind == LineKind::Comment)
            continue;
        Data::Entry entry;
        entry.kind = parsed.kind;
        entry.name = std::string(parsed.name);
        entry.value = std::string(parsed.value);
        entry.hasValue = parsed.hasValue;
        if (parsed.kind == LineKind::Other)
            entry.text = std::string(Trim(line.text));
        current->entries.push_back(std::move(entry));
    }
}

CProfileSnapshot::~CProfileSnapshot() = default;
CProfileSnapshot::CProfileSnapshot(CProfileSnapshot&&) noexcept = default;
CProfileSnapshot& CProfileSnapshot::operator=(CProfileSnapshot&&) noexcept = default;

bool CProfileSnapshot::GetString(std::string_view section, std::string_view key, std::string& value) const {
    const Data::Entry* entry = m_data->FindKey(section, key);
    if (!entry || !entry->hasValue)
        return false;
    value = std::string(StripQuotes(entry->value));
    return true;
}

UINT CProfileSnapshot::GetInt(std::string_view section, std::string_view key, int def) const {
    std::string value;
    if (!GetString(section, key, value) || value.empty())
        return static_cast<UINT>(def);
    return ParseWindowsInt(value);
}

std::vector<std::string> CProfileSnapshot::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(m_data->sections.size());
    for (const Data::Section& section : m_data->sections)
        names.push_back(section.name);
    return names;
}

std::vector<std::string> CProfileSnapshot::SectionLines(std::string_view section) const {
    std::vector<std::string> lines;
    const Data::Section* found = m_data->Find(section);
    if (!found)
        return lines;
    for (const Data::Entry& entry : found->entries) {
        if (entry.kind == LineKind::Key)
            lines.push_back(entry.name + (entry.hasValue ? "=" + entry.value : std::string()));
        else if (entry.kind == LineKind::Other)
            lines.push_back(entry.text);
    }
    return lines;
}
