/*
 * Free functions for paths and files, bracketed fields, number texts, text cleaning, and lookups
 * in the registry and on the desktop. The file functions take backslashes and slashes alike, and
 * pass paths through ToSystemPath before they reach the system. EscapeHtml and ToPlainText walk
 * the text one UTF-8 character at a time, fall back to code page 1252 for a byte that does not
 * decode, and share the table kPlainRows. The window search hands its result from step to step in
 * g_foundWindow, so the order of its passes and resets matters.
 */
#include "Common/GeneralHelpers.h"

#include "Common/ErrorReport.h"
#include "Common/RegistryKey.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Afx/CodePage.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/System.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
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
    // A backslash wins even when a slash stands further right: "a\b/c.txt" is cut after "a", which
    // leaves "b/c.txt" as the name.
    int position = path.ReverseFind('\\');
    return position >= 0 ? position : path.ReverseFind('/');
}

struct PlainRow {
    int byte;
    const char* text;
    // Punctuation and blanks whose plain form loses nothing; HTML keeps them as such.
    bool typographic;
};

// The fixed map of the old code from code page 1252 bytes to plain text.
constexpr PlainRow kPlainRows[] = {
    {0x84, "'", true},         {0x91, "'", true},     {0x92, "'", true},         {0x93, "'", true},
    {0x94, "\"\"", true},      {0x85, "...", true},   {0x95, ".", true},         {0x96, "-", true},
    {0x97, "-", true},         {0xB7, "-", false},    {0x99, "(TM)", false},     {0xA0, " ", true},
    {0x1A, " ", true},         {0x1D, " ", true},     {0x1E, " ", true},         {0xA3, "", false},
    {0xA9, "(c)", false},      {0xAE, "(R)", false},  {0xB0, " degrees", false}, {0xB1, "+-", false},
    {0xB2, " squared", false}, {0xB5, " mew", false}, {0xBC, "1/4", false},      {0xBD, "1/2", false},
    {0xBE, "3/4", false},      {0xDF, "B", false},    {0xE1, "a", false},        {0xE4, "a", false},
    {0xE9, "e", false},        {0xF1, "n", false},    {0xF3, "o", false},        {0xFA, "u", false},
    {0xFC, "u", false},
};

const char* TypographicReplacement(char32_t c) {
    int byte = UnicodeToCp1252(c);
    for (const auto& row : kPlainRows) {
        if (row.byte == byte)
            return row.typographic ? row.text : nullptr;
    }
    return nullptr;
}

// Appends the plain text of one code page 1252 byte; every byte not in the map or plain ASCII
// is dropped.
void AppendPlainText(std::string& result, int byte) {
    // The table comes first because some rows replace control bytes that the ASCII test below
    // would drop. A row with empty text, as for 0xA3, drops its byte on purpose.
    for (const auto& row : kPlainRows) {
        if (row.byte == byte) {
            result += row.text;
            return;
        }
    }
    if ((byte >= 0x20 && byte <= 0x7F) || byte == '\t' || byte == '\n' || byte == '\r')
        result += static_cast<char>(byte);
}

// Characters accepted here go into the HTML unchanged. EscapeHtml asks this before it looks at "&"
// and ">", so a character put in extraAllowed loses its escaping, markup characters included.
bool IsHtmlSafe(char c, const CString& extraAllowed) {
    if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    // strchr also finds the terminator of the string it searches, so without the test for '\0' a
    // NUL would count as allowed.
    if (c != '\0' && std::strchr("*+=-/_:.,()\\!$%#;", c))
        return true;
    return c != '\0' && std::strchr(static_cast<const char*>(extraAllowed), c) != nullptr;
}

// Window search state: one handle, as in the old enumeration callback.
HWND g_foundWindow = nullptr;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The first "#" splits the pattern into two parts that must both occur in the title, in either
// order and with the same case: "Orders#Site" matches "Site 3 - Orders". An empty part matches any
// title, but a window without a title never matches.
bool MatchWindowTitle(HWND window, const CString& pattern) {
    std::string title = static_cast<const char*>(CDesktop::Current().WindowTitle(window));
    if (title.size() > 255)
        title.resize(255);
    if (title.empty())
        return false;
    std::string wanted = static_cast<const char*>(pattern);
    size_t hash = wanted.find('#');
    bool match = hash == std::string::npos
                     ? Contains(title, wanted)
                     : Contains(title, wanted.substr(0, hash)) && Contains(title, wanted.substr(hash + 1));
    if (match)
        g_foundWindow = window;
    return match;
}

// Stops at the first match in list order. Without a match g_foundWindow keeps its old value, so
// the caller has to clear it beforehand.
void EnumerateForTitle(const std::vector<HWND>& windows, const CString& pattern) {
    for (HWND window : windows) {
        if (MatchWindowTitle(window, pattern))
            return;
    }
}

CString ReadStorefrontSitesRoot(int version) {
    CString folder = CRegistryKey(CString(), CString(), HKEY_LOCAL_MACHINE)
                         .ReadString(RegKeyStorefront, "\\Sites", "SitesFolder", CString(), version);
    return folder;
}

CString ReadStorefrontInstallRoot(int version) {
    // The local machine's value is read only when the first lookup gives nothing, so the first one
    // overrides it.
    CString root =
        CRegistryKey().ReadString(RegKeyStorefront, "\\Original\\InstallRoot", CString(), CString(), version);
    if (root.IsEmpty())
        root = CRegistryKey(CString(), CString(), HKEY_LOCAL_MACHINE)
                   .ReadString(RegKeyStorefront, "\\Original\\InstallRoot", CString(), CString(), version);
    return root;
}

CString ReadStorefrontSite(int version) {
    return CRegistryKey().ReadString(RegKeyStorefront, CString(), "Site", CString(), version);
}

} // namespace

// Only the separators change: "C:\in\a.txt" becomes "C:/in/a.txt", with the drive part left as it
// is.
CString ToSystemPath(const CString& path) {
    CString converted = path;
    converted.Replace('\\', '/');
    return converted;
}

// Files, folders and processes.

CString GetProgramPath(const CString& name) {
    return GetProgramFolder() + "/" + ToSystemPath(name);
}

// Succeeds for a folder as well as a file, since stat only has to find the path. With tries of 0
// or less it returns false without looking.
bool WaitForFile(const CString& path, int tries, int pauseMs) {
    CString systemPath = ToSystemPath(path);
    for (int attempt = 0; attempt < tries; ++attempt) {
        struct stat status;
        if (stat(systemPath, &status) == 0)
            return true;
        // No pause follows the last try, so 3 tries of 1000 ms wait 2 seconds at most. A negative
        // pause counts as 0, because cast to DWORD it would turn into a very long one.
        if (attempt + 1 < tries)
            Sleep(static_cast<DWORD>(std::max(pauseMs, 0)));
    }
    return false;
}

// A missing file and an empty one both give empty text; a caller that must tell them apart has to
// check for the file itself.
CString ReadFileText(const CString& path) {
    FILE* file = std::fopen(ToSystemPath(path), "rb");
    if (!file)
        return CString();
    std::string bytes;
    struct stat status;
    if (fstat(fileno(file), &status) == 0 && status.st_size > 0) {
        bytes.resize(static_cast<size_t>(status.st_size));
        // The second resize cuts the buffer to what was really read, in case the file shrank after
        // its size was taken.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    // Text ends at the first NUL, as the old buffer did.
    return CString(bytes.c_str());
}

bool WriteFileText(const CString& path, const CString& text) {
    try {
        CString systemPath = ToSystemPath(path);
        // The text goes into a newly made file. The result is ignored because there may be no old
        // file to remove.
        std::remove(systemPath);
        FILE* file = std::fopen(systemPath, "wb");
        if (!file)
            return false;
        size_t length = static_cast<size_t>(text.GetLength());
        bool written = std::fwrite(static_cast<const char*>(text), 1, length, file) == length;
        // fclose writes out what is still buffered, so a full disk may show only here. It stands
        // before written in the condition so that the file is closed even after a short write.
        return std::fclose(file) == 0 && written;
    } catch (...) {
        g_bExceptionHandled = true;
        return false;
    }
}

// Makes the folders from the top down, as mkdir makes just one level: "a/b/c" gives "a", "a/b" and
// then "a/b/c", the last only when it is not a file name. Nothing is reported back, so a caller
// that depends on the folder must check for it.
void CreateFolderPath(const CString& path, bool lastPartIsFile) {
    CString systemPath = ToSystemPath(path);
    // Existing folders and the empty part before a leading "/" simply fail.
    for (int i = 0; i < systemPath.GetLength(); ++i) {
        if (systemPath.GetAt(i) == '/')
            mkdir(systemPath.Left(i), 0777);
    }
    if (!lastPartIsFile)
        mkdir(systemPath, 0777);
}

// Adds to the list without clearing it. With folders it lists subfolders only, otherwise
// everything that is not a folder; an entry that stat cannot reach, such as a dangling link, is
// left out.
bool FindFiles(const CString& folder, CStringArray& list, bool folders, bool fullPaths) {
    CString systemFolder = ToSystemPath(folder);
    DIR* dir = opendir(systemFolder.IsEmpty() ? "/" : static_cast<const char*>(systemFolder));
    if (!dir)
        return false;
    // An empty folder stands for the root here too: the prefix becomes "/", in line with the
    // folder opened above.
    CString prefix = systemFolder + BackslashIfMissing(systemFolder);
    // "." and ".." are folders of every folder; they count as found but are never listed.
    bool found = folders;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status;
        if (stat(prefix + name.c_str(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode) == folders)
            names.push_back(name);
    }
    closedir(dir);
    // The order of the old file system: by name, without regard to case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 0x7F have where char is signed.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    });
    for (const auto& name : names) {
        list.Add(fullPaths ? prefix + name.c_str() : CString(name.c_str()));
        found = true;
    }
    return found;
}

// A path that ends in its separator comes back whole, so "in/orders/" gives "in/orders/" and not
// an empty name.
CString GetFileNameFromPath(const CString& path) {
    int position = LastSeparator(path);
    if (position < 0 || position == path.GetLength() - 1)
        return path;
    return path.Mid(position + 1);
}

// "in\a.txt" gives folder "in", separator "\" and the name "a.txt"; joined again, the three make
// the old path. Without a separator, or with it at the very end, the whole path is returned as the
// name and folder is empty.
CString SplitPath(const CString& path, CString& folder, CString& separator) {
    int position = LastSeparator(path);
    if (position < 0 || position == path.GetLength() - 1) {
        folder.Empty();
        separator = "/";
        return path;
    }
    folder = path.Left(position);
    separator = path.Mid(position, 1);
    return path.Mid(position + 1);
}

// With a slash or backslash as separator both parts are converted and joined by "/": "in\" and
// "a.txt" give "in/a.txt". Any other separator leaves the parts as they are.
CString JoinPath(const CString& folder, const CString& name, bool noSeparatorForEmptyFolder,
                 const CString& separator) {
    bool pathSeparator = separator == "\\" || separator == "/";
    CString left = pathSeparator ? ToSystemPath(folder) : folder;
    CString right = pathSeparator ? ToSystemPath(name) : name;
    CString join = pathSeparator ? CString("/") : separator;
    if (noSeparatorForEmptyFolder && left.IsEmpty())
        return right;
    // Only the end of the left part is checked for a separator; one at the start of the right part
    // is kept in addition.
    if (!join.IsEmpty() && left.GetLength() >= join.GetLength() && left.Right(join.GetLength()) == join)
        return left + right;
    return left + join + right;
}

// Returns just the piece to append, not the path, and that piece is a slash. An empty path gets
// one too, which makes it the root.
CString BackslashIfMissing(const CString& path) {
    return EndsWithSeparator(path) ? CString() : CString("/");
}

void WaitForProcess(HWND window, HANDLE process, int seconds) {
    Sleep(250);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // Each turn lasts half a second, hence two turns for every second. With 0 seconds only the
    // first 250 ms are waited.
    for (int turns = 0; code == STILL_ACTIVE && turns < seconds * 2; ++turns) {
        UpdateWindowChain(window);
        Sleep(500);
        // A handle that cannot be read any more ends the wait instead of running out the time.
        code = 0;
        GetExitCodeProcess(process, &code);
    }
}

// Repaints the window and then its parents upwards. The limit of 20 ends the walk even if the
// parents should form a loop.
void UpdateWindowChain(HWND window) {
    CDesktop& desktop = CDesktop::Current();
    for (int count = 0; window && count < 20; ++count) {
        desktop.RepaintWindow(window);
        window = desktop.ParentWindow(window);
    }
}

// Texts, fields and numbers.

int ExtractBracketField(const CString& text, int start, CString& field) {
    field.Empty();
    if (start < 0)
        return -1;
    int close = text.Find(']', start);
    if (close < 0)
        return -1;
    field = text.Mid(start + 1, close - start - 1);
    if (close == text.GetLength() - 1)
        return -1;
    return close + 1;
}

// Begin with position -2 and pass it back unchanged. On "x[a]y[b]" the calls give "a" with
// position 3, "b" with 7, then empty text with -1. An empty field "[]" also returns empty text, so
// only position tells it from the end.
CString NextBracketField(const CString& text, int& position) {
    int open = position == -2 ? text.Find('[') : position >= 0 ? text.Find('[', position) : -1;
    int close = open >= 0 ? text.Find(']', open + 1) : -1;
    if (close < 0) {
        position = -1;
        return CString();
    }
    position = close;
    return text.Mid(open + 1, close - open - 1);
}

// Returns the next outermost bracket with its inner brackets kept: from "[a[b]c][d]" the first
// call takes "a[b]c" and sets position to 7, the second takes "d". A bracket never closed yields
// the rest of the text. Unlike NextBracketField, the end shows as position equal to the text
// length, not as -1.
CString ExtractNestedBracketText(const CString& text, int& position) {
    if (position != -2 && position < 0)
        return CString();
    int i = position == -2 ? 0 : position;
    int depth = 0;
    std::string result;
    for (; i < text.GetLength(); ++i) {
        char c = text.GetAt(i);
        if (c == '[') {
            if (depth > 0)
                result += c;
            ++depth;
        } else if (c == ']' && depth > 0) {
            if (--depth == 0) {
                // Steps past the closing bracket, since break skips the loop's own increment and
                // the next call would otherwise start on it.
                ++i;
                break;
            }
            result += c;
        } else if (depth > 0) {
            result += c;
        }
    }
    position = std::min(i, text.GetLength());
    return CString(result.c_str());
}

CString AppendNumber(const CString& text, int number) {
    CString result;
    result.Format("%s%d", static_cast<const char*>(text), number);
    return result;
}

CString AppendLongNumber(const CString& text, long number) {
    CString result;
    result.Format("%s%ld", static_cast<const char*>(text), number);
    return result;
}

// An index equal to the limit adds nothing: with limit 1, "Item" stays "Item" for index 1 and
// becomes "Item2" for index 2.
CString AppendIndexIfAbove(const CString& name, long index, long limit) {
    return index > limit ? AppendLongNumber(name, index) : name;
}

CString FormatLongText(long number) {
    CString result;
    result.Format("%ld", number);
    return result;
}

CString WrapNumber(long number, const CString& delimiter) {
    CString result;
    result.Format("%s%ld%s", static_cast<const char*>(delimiter), number,
                  static_cast<const char*>(delimiter));
    return result;
}

CString WrapText(const CString& text, const CString& delimiter) {
    return delimiter + text + delimiter;
}

CString AppendCommaList(const CString& list, const CString& item) {
    // An empty item leaves the list as it was: the order-import stock step assigns the result back
    // to its list, and the product stock routine adds nothing when its own list is unchanged.
    if (item.IsEmpty())
        return list;
    if (list.IsEmpty())
        return item;
    return list + "," + item;
}

void AddIfNotEmpty(CStringArray& list, const CString& text) {
    if (!text.IsEmpty())
        list.Add(text);
}

CString StripQuotes(const CString& text) {
    int length = text.GetLength();
    // For a text that is a single quote mark both tests hit the same character, so it is handled
    // apart from the Mid call, whose count would be -1. Just one outer pair is removed.
    if (length > 0 && text.GetAt(0) == '"' && text.GetAt(length - 1) == '"')
        return length == 1 ? CString() : text.Mid(1, length - 2);
    return text;
}

CString RemoveSpaces(const CString& text) {
    CString result = text;
    result.Remove(' ');
    return result;
}

// "O'Neil" becomes "O''Neil". The quotes around the value are left to the caller, and a second
// call on the same text would double the quotes again.
CString EscapeSqlQuotes(const CString& text) {
    CString result = text;
    result.Replace("'", "''");
    return result;
}

// Works on characters, not bytes, so that names and prices keep every letter and sign: whatever
// is outside the safe set becomes the entity of its code point.
void EscapeHtml(CString& text, int maxLength, const CString& extraAllowed) {
    std::string result;
    // False once the maximum is reached: with one the result always stays shorter than it, and an
    // entity goes in whole or not at all.
    auto append = [&](char32_t c) {
        std::string piece;
        if (c < 0x80 && IsHtmlSafe(static_cast<char>(c), extraAllowed)) {
            piece = static_cast<char>(c);
        } else if (c == '&') {
            piece = "&amp;";
        } else if (c == '>') {
            piece = "&gt;";
        } else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x80 && c < 0xA0)) {
            // Control characters are not text, and HTML has no entity for them.
            return true;
        } else {
            char entity[16];
            std::snprintf(entity, sizeof(entity), "&#%lu;", static_cast<unsigned long>(c));
            piece = entity;
        }
        // With a maximum of 5, four plain characters fit and the fifth is refused; -1 means no
        // limit. The first refusal ends the whole run, so no shorter piece from further on slips
        // in.
        if (maxLength != -1 && static_cast<long>(result.size() + piece.size()) >= maxLength)
            return false;
        result += piece;
        return true;
    };
    std::string_view bytes(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
    bool room = true;
    for (size_t i = 0; room && i < bytes.size();) {
        char32_t c = 0;
        size_t length = DecodeUtf8Char(bytes, i, c);
        if (length == 0) {
            // Not UTF-8: a byte of a code page 1252 file that came in unconverted.
            c = Cp1252ToUnicode(static_cast<unsigned char>(bytes[i]));
            length = 1;
        }
        i += length;
        if (const char* replacement = TypographicReplacement(c)) {
            // The replacement goes through append as well, so its quote marks become "&#34;" and
            // each character counts towards the maximum. A "..." can therefore be cut to fewer
            // dots.
            for (const char* r = replacement; room && *r; ++r)
                room = append(static_cast<unsigned char>(*r));
        } else {
            room = append(c);
        }
    }
    // No NUL can be in the result, because append drops control characters, so the text is taken
    // over in full.
    text = result.c_str();
}

CString ToPlainText(const CString& text) {
    std::string_view bytes(static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
    std::string result;
    for (size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        size_t length = DecodeUtf8Char(bytes, i, c);
        int byte;
        if (length == 0) {
            // Not UTF-8: a byte of a code page 1252 file that came in unconverted.
            byte = static_cast<unsigned char>(bytes[i]);
            length = 1;
        } else {
            byte = UnicodeToCp1252(c);
        }
        i += length;
        // A negative value means the character has no code page 1252 byte, and it is left out.
        if (byte >= 0)
            AppendPlainText(result, byte);
    }
    return CString(result.c_str());
}

// Looks at the characters only, not at the form of the number: empty text and "1.2.3" pass, while
// a sign, a blank or a comma fails.
bool IsNumberText(LPCSTR text) {
    if (!text)
        return false;
    for (; *text; ++text) {
        if (!((*text >= '0' && *text <= '9') || *text == '.'))
            return false;
    }
    return true;
}

CString FormatWindowsError(const CString& message, DWORD code) {
    // The generic category reads the code as an errno value, so 2 gives the system's text for a
    // missing file.
    std::string system = std::error_code(static_cast<int>(code), std::generic_category()).message();
    if (system.size() > 511)
        system.resize(511);
    CString result;
    result.Format("%s [%s]", static_cast<const char*>(message), system.c_str());
    return result;
}

CString FormatNowText(bool dateOnly, bool partOfDay) {
    std::time_t now = std::chrono::system_clock::to_time_t(afx::Now());
    std::tm local{};
    localtime_r(&now, &local);
    CString result;
    // partOfDay overrides dateOnly. Hours 0 to 10 are "AM", 11 and 12 "MID", and 13 onwards "PM".
    if (partOfDay)
        result = local.tm_hour < 11 ? "AM" : local.tm_hour < 13 ? "MID" : "PM";
    else if (dateOnly)
        result.Format("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    else
        result.Format("%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
    return result;
}

double ParseNumberForRounding(const CString& text) {
    double value = AfxAtof(text);
    // The nudge away from zero makes up for decimals that binary cannot hold exactly: 1.005 is
    // stored slightly too low and would round to 1.00, but 1.005001 rounds to 1.01. It equals one
    // unit at six decimals, so it suits roundings coarser than that.
    return value < 0 ? value - 0.000001 : value + 0.000001;
}

void RoundNumberText(CString& text, int decimals) {
    double value = ParseNumberForRounding(text);
    double scale = decimals > 0 ? std::pow(10.0, decimals) : 1.0;
    double x = value * scale;
    // Halves go away from zero on both sides: "2.345" with 2 decimals gives x = 234.5001,
    // floor(235.0001) = 235 and so "2.35", and "-2.345" gives "-2.35".
    value = (x > 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5)) / scale;
    // A negative count of decimals would make no format; it rounds to whole numbers.
    text.Format("%.*f", std::max(decimals, 0), value);
}

// The upper bounds are exclusive and tested in rising order, so each test relies on those before
// it. 17.3 becomes 17.5, 18.5 becomes 20, and a negative rate becomes 0; from 1 up to just under 2
// the result is 20.
double SnapVatRate(double rate) {
    if (rate < 1)
        return 0;
    if (rate < 2)
        return 20;
    if (rate < 9)
        return 5;
    if (rate < 16)
        return 15;
    if (rate < 18.5)
        return 17.5;
    return 20;
}

// Machine, windows and data.

CString GetThisComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    if (!GetComputerNameA(name, &size))
        return CString();
    return CString(name);
}

// A printer passed in is returned without checking that it exists; otherwise the first one in the
// desktop's list is taken, or empty text if there is none.
CString GetDefaultPrinterName(const CString& printer) {
    if (!printer.IsEmpty())
        return printer;
    std::vector<CString> printers = CDesktop::Current().Printers();
    return printers.empty() ? CString() : printers.front();
}

bool CopyTextToClipboard(LPCSTR text) {
    if (!text)
        return false;
    return CDesktop::Current().SetClipboardText(CString(text));
}

// First looks for a top-level window that matches secondPattern. Failing that, it finds a
// top-level window by firstPattern and searches its child windows for secondPattern. Two threads
// must not run this at once, since both would write g_foundWindow.
HWND FindWindowByTitle(const CString& firstPattern, const CString& secondPattern) {
    CDesktop& desktop = CDesktop::Current();
    g_foundWindow = nullptr;
    EnumerateForTitle(desktop.TopLevelWindows(), secondPattern);
    if (g_foundWindow)
        return g_foundWindow;
    EnumerateForTitle(desktop.TopLevelWindows(), firstPattern);
    if (HWND parent = g_foundWindow) {
        // Cleared so that the parent is not returned as the result when none of its children
        // matches.
        g_foundWindow = nullptr;
        EnumerateForTitle(desktop.ChildWindows(parent), secondPattern);
    }
    return g_foundWindow;
}

// site is filled in for the caller when it comes in empty. sitesFolder and subFolder are joined
// without a separator, so subFolder has to bring its own: "C:\Shop", "\Sites" and site "A" give
// "C:/Shop/Sites/A".
CString GetStorefrontSiteFolder(CString& site, CString sitesFolder, CString subFolder, int version) {
    if (site.IsEmpty())
        site = ReadStorefrontSite(version);
    if (sitesFolder.IsEmpty()) {
        sitesFolder = ReadStorefrontSitesRoot(version);
        // A folder read from the Sites setting already is the sites folder, so subFolder is
        // dropped; it still applies below the install root or a folder passed in.
        if (!sitesFolder.IsEmpty())
            subFolder.Empty();
        else
            sitesFolder = ReadStorefrontInstallRoot(version);
    }
    return ToSystemPath(sitesFolder + subFolder + "\\" + site);
}

CString GetStorefrontSitesFolder(CString& site, int version) {
    // Overwrites whatever the caller had in site, unlike GetStorefrontSiteFolder, which keeps a
    // name that is given.
    site = ReadStorefrontSite(version);
    CString folder = ReadStorefrontSitesRoot(version);
    if (folder.IsEmpty())
        folder = ReadStorefrontInstallRoot(version);
    folder = ToSystemPath(folder);
    CString candidate = folder + BackslashIfMissing(folder) + "Sites";
    // With a single try this is a plain existence test and the 1000 ms are never waited. If there
    // is no "Sites" below it, the folder itself is returned.
    if (WaitForFile(candidate, 1, 1000))
        folder = candidate;
    return folder;
}
