/*
 * Converts, cuts and joins paths and reads, writes, finds and creates files on a POSIX file
 * system. Functions that open or test a path first turn backslashes into "/", while the ones that
 * cut a path leave its separators as they came. Failures are reported through empty texts or
 * false, except in folder creation, which reports nothing. Whole-file reading suits short texts;
 * the line reader works through a fixed buffer and hands each line to a callback.
 */
#include "Common/Helpers/FileHelpers.h"

#include "Platform/Win/System.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool EndsWithSeparator(const CString& path) {
    int length = path.GetLength();
    return length > 0 && IsSeparator(path.GetAt(length - 1));
}

// Position of the separator that SplitPath and GetFileNameFromPath cut at: the last backslash,
// else the last slash.
int LastSeparator(const CString& path) {
    // A backslash wins even when a slash stands further right: "a\b/c" is cut after "a", leaving
    // "b/c".
    int position = path.ReverseFind('\\');
    return position >= 0 ? position : path.ReverseFind('/');
}

} // namespace

CString ToSystemPath(const CString& path) {
    CString converted = path;
    converted.Replace('\\', '/');
    return converted;
}

// Files, folders and processes.

CString GetProgramPath(const CString& name) {
    return GetProgramFolder() + "/" + ToSystemPath(name);
}

bool WaitForFile(const CString& path, int tries, int pauseMs) {
    CString systemPath = ToSystemPath(path);
    for (int attempt = 0; attempt < tries; ++attempt) {
        struct stat status;
        if (stat(systemPath, &status) == 0)
            return true;
        // The pause falls only between tries, so 3 tries at 500 ms wait 1000 ms at most. With no
        // tries the file is not looked for and the result is false.
        if (attempt + 1 < tries)
            Sleep(static_cast<DWORD>(std::max(pauseMs, 0)));
    }
    return false;
}

CString ReadFileText(const CString& path) {
    FILE* file = std::fopen(ToSystemPath(path), "rb");
    if (!file)
        return CString();
    std::string bytes;
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && status.st_size > 0) {
        bytes.resize(static_cast<size_t>(status.st_size));
        // The second resize cuts the buffer to what was really read, in case the file shrank after
        // fstat.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    // Text ends at the first NUL, as the old buffer did.
    return CString(bytes.c_str());
}

bool WriteFileText(const CString& path, const CString& text) {
    CString systemPath = ToSystemPath(path);
    // Removing the old file first makes the new one a separate file: a reader that still has the
    // old one open keeps its old content.
    std::remove(systemPath);
    FILE* file = std::fopen(systemPath, "wb");
    if (!file)
        return false;
    size_t length = static_cast<size_t>(text.GetLength());
    bool written = std::fwrite(static_cast<const char*>(text), 1, length, file) == length;
    // fclose writes out what is still buffered, so its result counts too. It stands first so that
    // the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

void CreateFolderPath(const CString& path, bool lastPartIsFile) {
    CString systemPath = ToSystemPath(path);
    // Existing folders and the empty part before a leading "/" simply fail.
    for (int i = 0; i < systemPath.GetLength(); ++i) {
        // Parents come before children: "/a/b/c.txt" tries "", "/a" and "/a/b", and the last part
        // is made below only when it is a folder.
        if (systemPath.GetAt(i) == '/')
            mkdir(systemPath.Left(i), 0777);
    }
    if (!lastPartIsFile)
        mkdir(systemPath, 0777);
}

bool FindFiles(const CString& folder, CStringArray& list, bool folders, bool fullPaths) {
    CString systemFolder = ToSystemPath(folder);
    DIR* dir = opendir(systemFolder.IsEmpty() ? "/" : static_cast<const char*>(systemFolder));
    if (!dir)
        return false;
    // An empty folder gives the prefix "/", in line with the root opened above.
    CString prefix = systemFolder + BackslashIfMissing(systemFolder);
    // "." and ".." are folders of every folder; they count as found but are never listed.
    bool found = folders;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status;
        // stat follows links, so a link to a folder counts as a folder and a link without a target
        // is skipped.
        if (stat(prefix + name.c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode) == folders)
            names.push_back(name);
    }
    closedir(dir);
    // The order of the old file system: by name, without regard to case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    for (const auto& name : names) {
        // Names are added to what the list already holds; the caller empties it if needed.
        list.Add(fullPaths ? prefix + name.c_str() : CString(name.c_str()));
        found = true;
    }
    return found;
}

CString GetFileNameFromPath(const CString& path) {
    int position = LastSeparator(path);
    if (position < 0 || position == path.GetLength() - 1)
        return path;
    return path.Mid(position + 1);
}

CString SplitPath(const CString& path, CString& folder, CString& separator) {
    int position = LastSeparator(path);
    // A path without a separator, or ending in its cutting separator, comes back whole: "a/b/"
    // gives the name "a/b/" and an empty folder.
    if (position < 0 || position == path.GetLength() - 1) {
        folder.Empty();
        separator = "/";
        return path;
    }
    folder = path.Left(position);
    separator = path.Mid(position, 1);
    return path.Mid(position + 1);
}

CString JoinPath(const CString& folder, const CString& name, bool noSeparatorForEmptyFolder,
                 const CString& separator) {
    bool pathSeparator = separator == "\\" || separator == "/";
    CString left = pathSeparator ? ToSystemPath(folder) : folder;
    CString right = pathSeparator ? ToSystemPath(name) : name;
    CString join = pathSeparator ? CString("/") : separator;
    if (noSeparatorForEmptyFolder && left.IsEmpty())
        return right;
    // A folder that already ends in the separator gets no second one: "a/" and "b" give "a/b".
    if (!join.IsEmpty() && left.GetLength() >= join.GetLength() && left.Right(join.GetLength()) == join)
        return left + right;
    return left + join + right;
}

CString BackslashIfMissing(const CString& path) {
    return EndsWithSeparator(path) ? CString() : CString("/");
}

CString CreateUniqueProgramFile(const CString& prefix, const CString& extension) {
    // mkstemps needs the six X directly before the extension, whose length it is told. It creates
    // the file and writes the chosen name into pattern, so pattern must be a writable copy.
    std::string pattern = (GetProgramPath(prefix) + "XXXXXX" + extension).str();
    const int handle = mkstemps(pattern.data(), extension.GetLength());
    if (handle < 0)
        return CString();
    close(handle);
    return CString(pattern.c_str());
}

bool ForEachFileLine(const CString& path, long long offset,
                     const std::function<bool(const std::string& line, bool ended)>& visit) {
    const int fd = open(ToSystemPath(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string buffer(1 << 16, '\0');
    std::string line;
    // Kept across buffers, so that a CR at the end of one and the LF at the start of the next
    // still count as one line end.
    bool afterCr = false;
    bool ok = true;
    bool going = true;
    off_t at = static_cast<off_t>(offset);
    while (going) {
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), at);
        // A signal interrupted the read before any data came; the same position is read again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        at += n;
        for (ssize_t i = 0; i < n && going; ++i) {
            const char c = buffer[static_cast<size_t>(i)];
            const bool crlf = afterCr && c == '\n';
            afterCr = c == '\r';
            if (crlf)
                continue;
            if (c != '\r' && c != '\n') {
                line += c;
                continue;
            }
            // The CR already ends the line and the LF after it is skipped. "a\r\n\nb" gives "a",
            // an empty line, and then "b" with ended false after the loop.
            going = visit(line, true);
            line.clear();
        }
    }
    close(fd);
    // Only text after the last line end is left here, so a file that ends in a line end gives no
    // extra empty line. After a read error the partial line is not handed out.
    if (ok && going && !line.empty())
        going = visit(line, false);
    return ok && going;
}
