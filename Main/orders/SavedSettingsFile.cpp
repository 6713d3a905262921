/*
 * Carries the program's stored settings to a single zip file and back. Save reads each registry
 * tree, writes the keys as escaped text into an INI file in a scratch folder, zips it with the
 * views file if there is one, and copies the finished zip to its destination. Restore runs the
 * other way: it unpacks, checks the whole content into memory, asks for confirmation and only then
 * replaces the trees and the views file. The Encode and Decode functions are pairs, so a change to
 * one side needs its match on the other, and a new file form if older files must stay readable.
 */
#include "Main/orders/SavedSettingsFile.h"

#include "Common/Files/PartFile.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr char kHeaderSection[] = "Saved Settings";
// Form 1 held the order program's key alone; form 2 each key of every tree below, named with its tree.
constexpr char kFormatOrderKeyOnly[] = "1";
// The form that Save writes. ReadSettingsIni accepts this one and form 1 and refuses others, so a
// further form has to be added there as well.
constexpr char kFormat[] = "2";
// Stands for a key's unnamed value, as an INI line cannot have an empty name. A value really
// called "@" is escaped to "%40", so the two cannot be confused.
constexpr char kDefaultValueName[] = "@";
// Far above any real installation; a file claiming more is not ours.
constexpr long kMaxKeys = 100000;
// A settings file is two small entries: 64 MB holds a views file of thousands of views.
constexpr ZipLimits kSettingsFileLimits{64ull << 20, 16};

// The trees a shop's set-up lives in: the order program's key, the settings it shares with the
// maker's utilities (the mail server, the assistant messages, the SQL Server login, the programs
// chosen to run) and the order list's own. Window sizes are not carried: they belong to a screen.
struct SavedTree {
    // Written into the file in front of each key. DecodeKey refuses a name it does not find here,
    // so renaming a tree makes existing files of form 2 unreadable.
    const char* name;
    int id;
};
// Save reads the trees in this order and Restore replaces them in it.
constexpr SavedTree kSavedTrees[] = {
    {"FNKD", RegKeyOrderProcessing},
    {"Utilities", RegKeyUtilities},
    {"WendleOrders", RegKeyWendleOrders},
};
// DecodeKey splits at the first mark, so a subkey may contain "|" itself, but a tree's name may
// not.
constexpr char kTreeMark = '|';

// A key of one of the trees.
struct SavedKey {
    int tree = RegKeyOrderProcessing;
    RegistryTreeKey key;
};

// Secrets the store keeps in the clear: in the file they are scrambled as other passwords are.
struct ClearSecret {
    // Compared as a whole path from the tree's root, with its leading backslash.
    const char* subkey;
    const char* name;
};
// Consulted when writing only: DecodeValue goes by the word "scrambled" in front of the value, so
// files written before a change to this list still read correctly.
constexpr ClearSecret kClearSecrets[] = {
    {"\\OrderImport", "OrderFilePassword"}, {"\\Marketplaces", "EbayLiveAppId"},
    {"\\Marketplaces", "EbayLiveDevId"},    {"\\Marketplaces", "EbaySandboxAppId"},
    {"\\Marketplaces", "EbaySandboxDevId"},
};

// Compares without regard to case, as registry names do, so a key stored with other capitals is
// still recognised.
bool IsClearSecret(int tree, const CString& subkey, const CString& name) {
    if (tree != RegKeyOrderProcessing)
        return false;
    for (const ClearSecret& secret : kClearSecrets)
        if (subkey.CompareNoCase(secret.subkey) == 0 && name.CompareNoCase(secret.name) == 0)
            return true;
    return false;
}

// Every byte that an INI line would lose or read otherwise (line ends, the "=" of a name, a
// section's brackets, a comment's ";", quotes a reader strips, blanks at either end, text that is
// not ASCII) as "%" and two hex digits.
CString Escape(const std::string& bytes) {
    // For example " a=b c " becomes "%20a%3Db c%20": the blanks at the ends and the "=" are
    // escaped, the blank inside stays. "%" is escaped too, or Unescape would take a literal one
    // for the start of a code.
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Unsigned, because a byte of 0x80 and above could be negative as a plain char and c >> 4
        // would then index outside kHex.
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool atEnd = i == 0 || i + 1 == bytes.size();
        if (c < 0x20 || c >= 0x7F || std::strchr("%=[];\"'@\\", c) || (c == ' ' && atEnd)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Takes both cases: Escape writes capitals, the hex form of EncodeValue small letters.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Undoes Escape, and refuses a "%" not followed by two hex digits. On false, `bytes` holds the
// part decoded so far and must not be used.
bool Unescape(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, "%4" fails.
        if (i + 2 >= text.size())
            return false;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return true;
}

CString EncodeName(const CString& name) {
    return name.IsEmpty() ? CString(kDefaultValueName) : Escape(name.str());
}

// The marker is tested before unescaping, so "%40" comes back as the name "@" and a bare "@" as
// the unnamed value. Empty text is refused, since EncodeName never writes it.
bool DecodeName(const CString& text, CString& name) {
    if (text == kDefaultValueName) {
        name.Empty();
        return true;
    }
    std::string bytes;
    if (text.IsEmpty() || !Unescape(text.str(), bytes))
        return false;
    name = bytes;
    return true;
}

// "\Orders\Site 1" as "\Orders\Site 1", each part escaped on its own.
CString EncodeSubkey(const CString& subkey) {
    CString encoded;
    // Starts behind the leading backslash that a subkey has. The empty subkey, the tree's root
    // key, skips the loop and stays empty.
    int start = 1;
    while (start <= subkey.GetLength()) {
        int end = subkey.Find('\\', start);
        if (end < 0)
            end = subkey.GetLength();
        encoded += "\\" + Escape(subkey.Mid(start, end - start).str());
        start = end + 1;
    }
    return encoded;
}

// Only a path of named keys below the settings key: no empty part, nothing that would climb out.
bool DecodeSubkey(const CString& text, CString& subkey) {
    subkey.Empty();
    if (text.IsEmpty())
        return true;
    if (text[0] != '\\')
        return false;
    int start = 1;
    // With "<=" a trailing backslash gets one more round: in "\Orders\" start reaches 8, the
    // length, end becomes 8 too, and the empty part is refused.
    while (start <= text.GetLength()) {
        int end = text.Find('\\', start);
        if (end < 0)
            end = text.GetLength();
        std::string part;
        // The part is checked after unescaping, because "%5C" or "%00" only then turns into a
        // backslash or a null character. The explicit length 2 keeps the null in the search set.
        if (end == start || !Unescape(text.Mid(start, end - start).str(), part) || part.empty() ||
            part.find_first_of(std::string("\\\0", 2)) != std::string::npos || part == "." || part == "..")
            return false;
        subkey += "\\" + CString(part);
        start = end + 1;
    }
    return true;
}

// Digits only, at least one and at most `maxDigits`.
bool IsDecimal(const std::string& text, size_t maxDigits) {
    // The limit on digits keeps the number within the range of the conversion that follows, so
    // callers need no overflow check of their own.
    return !text.empty() && text.size() <= maxDigits &&
           text.find_first_not_of("0123456789") == std::string::npos;
}
bool IsDecimal(const CString& text, size_t maxDigits) {
    return IsDecimal(text.str(), maxDigits);
}

// Writes a value as its kind, a colon and the data: REG_DWORD 5 gives "dword:5", and a REG_BINARY
// value (type 3) of the bytes 01 AB gives "hex(3):01ab". A REG_DWORD whose data is not exactly
// four bytes also takes the hex form, which keeps type and bytes as they are.
CString EncodeValue(int tree, const CString& subkey, const RegistryValue& value) {
    if (value.dwType == REG_SZ && IsClearSecret(tree, subkey, value.strName)) {
        CString scrambled;
        // Scrambled first and escaped second; DecodeValue undoes the two in the opposite order.
        ScrambleTextReversed(CString(value.data), scrambled);
        return "scrambled:" + Escape(scrambled.str());
    }
    if (value.dwType == REG_SZ)
        return "sz:" + Escape(value.data);
    if (value.dwType == REG_DWORD && value.data.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, value.data.data(), sizeof(number));
        CString text;
        text.Format("dword:%lu", static_cast<unsigned long>(number));
        return text;
    }
    static const char kHex[] = "0123456789abcdef";
    CString text;
    text.Format("hex(%lu):", static_cast<unsigned long>(value.dwType));
    std::string hex;
    for (unsigned char c : value.data) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return text + CString(hex);
}

bool DecodeValue(const std::string& text, RegistryValue& value) {
    // Only the first colon separates, so data may hold more of them: "sz:12:30" is the text
    // "12:30".
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string kind = text.substr(0, colon);
    const std::string data = text.substr(colon + 1);
    if (kind == "sz" || kind == "scrambled") {
        value.dwType = REG_SZ;
        // A string with a null character inside is refused, even if it was written in escaped
        // form.
        if (!Unescape(data, value.data) || value.data.find('\0') != std::string::npos)
            return false;
        if (kind == "scrambled") {
            CString plain;
            UnscrambleTextReversed(CString(value.data), plain);
            value.data = plain.str();
        }
        return true;
    }
    if (kind == "dword") {
        if (!IsDecimal(data, 10))
            return false;
        const unsigned long long number = std::strtoull(data.c_str(), nullptr, 10);
        // Ten digits reach 9999999999, more than the 4294967295 a DWORD holds, so the digit limit
        // alone is not enough.
        if (number > 0xFFFFFFFFull)
            return false;
        const auto dword = static_cast<DWORD>(number);
        value.dwType = REG_DWORD;
        value.data.assign(reinterpret_cast<const char*>(&dword), sizeof(dword));
        return true;
    }
    // "hex()" has 5 characters, so a longer kind has at least one between the brackets. For
    // "hex(3)" the substring starts at 4 and is 6 - 5 = 1 long: "3".
    if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
        const std::string type = kind.substr(4, kind.size() - 5);
        if (!IsDecimal(type, 10) || data.size() % 2 != 0)
            return false;
        const unsigned long long number = std::strtoull(type.c_str(), nullptr, 10);
        if (number > 0xFFFFFFFFull)
            return false;
        value.dwType = static_cast<DWORD>(number);
        value.data.clear();
        for (size_t i = 0; i < data.size(); i += 2) {
            const int high = HexDigit(data[i]);
            const int low = HexDigit(data[i + 1]);
            if (high < 0 || low < 0)
                return false;
            value.data += static_cast<char>(high << 4 | low);
        }
        return true;
    }
    return false;
}

// Used both as a header name, whose value is the key's path, and as the name of the section with
// that key's values. Numbers start at 1.
CString KeySection(long index) {
    CString section;
    section.Format("Key%ld", index);
    return section;
}

const char* TreeName(int tree) {
    for (const SavedTree& saved : kSavedTrees)
        if (saved.id == tree)
            return saved.name;
    return "";
}

// "<tree>|<subkey>" of form 2: the tree named, the subkey as form 1 writes it.
CString EncodeKey(const SavedKey& saved) {
    return CString(TreeName(saved.tree)) + kTreeMark + EncodeSubkey(saved.key.strSubkey);
}

// Without tree names (form 1) the whole text is a subkey of the order program's tree. Otherwise
// the part before the mark must name a known tree, in any case.
bool DecodeKey(const CString& text, bool treeNamed, SavedKey& saved) {
    if (!treeNamed) {
        saved.tree = RegKeyOrderProcessing;
        return DecodeSubkey(text, saved.key.strSubkey);
    }
    const int mark = text.Find(kTreeMark);
    if (mark < 0)
        return false;
    const CString name = text.Left(mark);
    for (const SavedTree& tree : kSavedTrees)
        if (name.CompareNoCase(tree.name) == 0) {
            saved.tree = tree.id;
            return DecodeSubkey(text.Mid(mark + 1), saved.key.strSubkey);
        }
    return false;
}

// Lists the keys in the header and then writes each key's values under its number. A key without
// values appears in the header alone, which is why the header and not the sections decides which
// keys exist.
bool WriteSettingsIni(const CString& path, const std::vector<SavedKey>& keys) {
    CPrivateProfile ini(path, false, false);
    ini.BeginWriteBatch();
    bool taken = ini.WriteString(kHeaderSection, "Format", kFormat);
    CString count;
    count.Format("%ld", static_cast<long>(keys.size()));
    // The write stands before "&& taken", so later lines are still attempted after a failure and
    // the failure is remembered.
    taken = ini.WriteString(kHeaderSection, "Keys", count) && taken;
    for (size_t i = 0; i < keys.size(); ++i)
        taken = ini.WriteString(kHeaderSection, KeySection(static_cast<long>(i + 1)), EncodeKey(keys[i])) &&
                taken;
    for (size_t i = 0; i < keys.size(); ++i)
        for (const RegistryValue& value : keys[i].key.values)
            taken = ini.WriteString(KeySection(static_cast<long>(i + 1)), EncodeName(value.strName),
                                    EncodeValue(keys[i].tree, keys[i].key.strSubkey, value)) &&
                    taken;
    // The commit comes first in the expression, so the batch is ended even when a line was not
    // taken.
    return ini.CommitWriteBatch() && taken;
}

// The lines of one section as name and value; false for a line without "=" or a name twice.
bool ReadSectionLines(CPrivateProfile& ini, const CString& section,
                      std::vector<std::pair<CString, CString>>& lines) {
    std::set<std::string> seen;
    const CStringArray& raw = ini.GetSection(section);
    for (int i = 0; i < raw.GetSize(); ++i) {
        const int equals = raw[i].Find('=');
        // Also refuses a line that begins with "=", as its name would be empty.
        if (equals <= 0)
            return false;
        CString name = raw[i].Left(equals);
        // Only the comparison uses capitals; the line keeps its name as written, so restored
        // values keep their spelling.
        CString upper = name;
        upper.MakeUpper();
        if (!seen.insert(upper.str()).second)
            return false;
        lines.emplace_back(name, raw[i].Mid(equals + 1));
    }
    return true;
}

// Every key and value of Reg_Settings.ini, each checked. Empty `problem` and false: the file is no
// settings file at all; otherwise `problem` says what is damaged. `allTrees`: the file holds every
// tree (form 2), not only the order program's key.
bool ReadSettingsIni(const CString& path, std::vector<SavedKey>& keys, bool& allTrees, CString& problem) {
    problem.Empty();
    CPrivateProfile ini(path, false, false);
    if (!ini.ReadWholeFile())
        return false;
    std::set<std::string> sections;
    const CStringArray& names = ini.GetSectionNames();
    for (int i = 0; i < names.GetSize(); ++i) {
        // Capitals make [Key1] and [KEY1] count as the same section, and the checks further down
        // compare against names in this form.
        CString upper = names[i];
        upper.MakeUpper();
        if (!sections.insert(upper.str()).second) {
            problem = "the section [" + names[i] + "] is there twice";
            return false;
        }
    }
    CString headerUpper = kHeaderSection;
    headerUpper.MakeUpper();
    if (!sections.count(headerUpper.str()))
        return false;
    std::vector<std::pair<CString, CString>> lines;
    if (!ReadSectionLines(ini, kHeaderSection, lines)) {
        problem = CString("the section [") + kHeaderSection + "] cannot be read";
        return false;
    }
    std::map<std::string, CString> header;
    for (auto& [name, text] : lines) {
        CString upper = name;
        upper.MakeUpper();
        header[upper.str()] = text;
    }
    auto headerValue = [&](const CString& name, CString& value) {
        CString upper = name;
        upper.MakeUpper();
        const auto found = header.find(upper.str());
        if (found == header.end())
            return false;
        value = found->second;
        return true;
    };
    CString format;
    CString countText;
    // A file without a format line is taken for something else, not for a damaged file, so
    // `problem` stays empty.
    if (!headerValue("Format", format))
        return false;
    if (format != kFormat && format != kFormatOrderKeyOnly) {
        problem = "it was written in a form this program does not know (" + format + ")";
        return false;
    }
    allTrees = format == kFormat;
    // Six digits allow up to 999999, so the limit on keys is tested as well. A count of 0 passes,
    // and then no key section may be present.
    if (!headerValue("Keys", countText) || !IsDecimal(countText, 6) || std::atol(countText) > kMaxKeys) {
        problem = "the number of keys is missing or wrong";
        return false;
    }
    const long count = std::atol(countText);
    std::set<std::string> subkeys;
    for (long i = 1; i <= count; ++i) {
        SavedKey saved;
        CString encoded;
        if (!headerValue(KeySection(i), encoded) || !DecodeKey(encoded, allTrees, saved)) {
            problem = "the key " + KeySection(i) + " is missing or not a key name";
            return false;
        }
        // The tree belongs to the comparison: the same subkey in two trees is two keys, while
        // "\Orders" and "\ORDERS" in one tree are a duplicate.
        CString upper = CString(TreeName(saved.tree)) + kTreeMark + saved.key.strSubkey;
        upper.MakeUpper();
        if (!subkeys.insert(upper.str()).second) {
            problem = "the key \"" + saved.key.strSubkey + "\" is there twice";
            return false;
        }
        // Added in header order, so [Key1] is keys[0]; the loop that reads the values relies on
        // this and on `keys` being empty at the start.
        keys.push_back(std::move(saved));
    }
    // Besides the header only [Key1] to [Key<n>], each written as this program writes it.
    for (const std::string& section : sections) {
        if (section == headerUpper.str())
            continue;
        const std::string number = section.size() > 3 ? section.substr(3) : std::string();
        // IsDecimal has already refused an empty number when number[0] is read. With 6 keys,
        // [Key7] and [Key06] are both refused.
        if (section.compare(0, 3, "KEY") != 0 || !IsDecimal(number, 6) || number[0] == '0' ||
            std::atol(number.c_str()) > count) {
            problem = "the section [" + CString(section) + "] belongs to no key";
            return false;
        }
    }
    for (long i = 1; i <= count; ++i) {
        RegistryTreeKey& key = keys[static_cast<size_t>(i - 1)].key;
        std::vector<std::pair<CString, CString>> lines;
        if (!ReadSectionLines(ini, KeySection(i), lines)) {
            problem = "the values of " + KeySection(i) + " cannot be read";
            return false;
        }
        for (const auto& [name, text] : lines) {
            RegistryValue value;
            if (!DecodeName(name, value.strName) || !DecodeValue(text.str(), value)) {
                problem = "the value " + name + " of " + KeySection(i) + " cannot be read";
                return false;
            }
            key.values.push_back(std::move(value));
        }
    }
    return true;
}

// True for a regular file only: a folder of that name counts as missing.
bool FileExists(const CString& path) {
    struct stat status;
    return stat(ToSystemPath(path), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

// Gathers the keys of all trees before writing anything. A failure at any step returns false with
// `error` filled, and the copy to `path` is the last step.
bool CSavedSettingsFile::Save(const CString& path, CString& error) {
    error.Empty();
    const CString cannot = "The settings could not be saved to " + path;
    std::vector<SavedKey> keys;
    for (const SavedTree& tree : kSavedTrees) {
        std::vector<RegistryTreeKey> treeKeys;
        if (!CRegistryKey().ReadTree(tree.id, treeKeys)) {
            error = cannot + ": the stored settings could not be read.";
            return false;
        }
        for (RegistryTreeKey& key : treeKeys)
            keys.push_back({tree.id, std::move(key)});
    }
    CScratchFolder scratch("settings-file");
    if (!scratch.IsValid()) {
        error = cannot + ": no room for the work files.";
        return false;
    }
    CString ini = scratch / kSettingsEntry;
    if (!WriteSettingsIni(ini, keys)) {
        error = cannot + ": the settings list could not be written.";
        return false;
    }
    // The whole zip is made aside first, so that a settings file already there is replaced only
    // by a complete one.
    const CString zip = scratch / "settings.zvs";
    if (AddFileToZip(ini, zip, false, false, kSettingsEntry) != ZipDone) {
        error = cannot + ".";
        return false;
    }
    CString userFields = GetProgramPath(kUserFieldsEntry);
    // The views file is optional: without one the settings are saved alone, but one that exists
    // and cannot be added fails the save.
    if (FileExists(userFields) &&
        AddFileToZip(userFields, zip, false, false, kUserFieldsEntry, true) != ZipDone) {
        error = cannot + ": the views file could not be added.";
        return false;
    }
    if (!CopyFileOver(zip, path)) {
        error = cannot + ".";
        return false;
    }
    return true;
}

// Checks from the outside in: the file, its zip signature, the unpacked entries, the settings
// list, the views. False with an empty `error` means that `confirm` declined; the other failures
// set a message.
bool CSavedSettingsFile::Restore(const CString& path, CString& error, const std::function<bool()>& confirm) {
    error.Empty();
    const CString notSettings = path + " is not a settings file. Nothing was changed.";
    const CString damaged = "The settings file " + path + " is damaged";
    if (!FileExists(path)) {
        error = "The settings file " + path + " was not found. Nothing was changed.";
        return false;
    }
    // Tested before unpacking, to tell a file of another kind from a settings file whose zip is
    // damaged.
    if (!StartsWithZipSignature(path)) {
        error = notSettings;
        return false;
    }
    CScratchFolder scratch("settings-file");
    if (!scratch.IsValid()) {
        error = "The settings could not be restored: no room for the work files. Nothing was changed.";
        return false;
    }
    CStringArray written;
    if (ExtractZip(path, scratch.Path(), written, false, true, CString(), CString(), kSettingsFileLimits) !=
        ZipDone) {
        error = damaged + " and cannot be read. Nothing was changed.";
        return false;
    }
    const CString ini = scratch / kSettingsEntry;
    // A readable zip without the settings entry is some other archive, hence not called damaged.
    if (!FileExists(ini)) {
        error = notSettings;
        return false;
    }
    std::vector<SavedKey> keys;
    bool allTrees = false;
    CString problem;
    if (!ReadSettingsIni(ini, keys, allTrees, problem)) {
        error = problem.IsEmpty() ? notSettings : damaged + ": " + problem + ". Nothing was changed.";
        return false;
    }
    const CString userFields = scratch / kUserFieldsEntry;
    const bool hasUserFields = FileExists(userFields);
    if (hasUserFields) {
        CPrivateProfile views(userFields, false, false);
        if (!views.ReadWholeFile() || views.GetSectionNames().GetSize() == 0) {
            error =
                damaged + ": its views file " + kUserFieldsEntry + " holds no views. Nothing was changed.";
            return false;
        }
    }

    // Asked after all checks, so the user is not asked about a file that would be refused anyway.
    // Without a `confirm` function the restore goes ahead.
    if (confirm && !confirm())
        return false;
    // Everything is checked: now the settings tree by tree, then the views file; the trees already
    // replaced are put back when one of them or the views file cannot follow. A file of form 1
    // leaves the trees it does not hold as they are.
    CRegistryKey registry;
    const CString notApplied = "The settings could not be restored from " + path + ". Nothing was changed.";
    // The former keys of each tree replaced so far, which putBack writes back.
    std::vector<std::pair<int, std::vector<RegistryTreeKey>>> replaced;
    auto putBack = [&] {
        for (const auto& [tree, before] : replaced)
            registry.ReplaceTree(tree, before);
    };
    for (const SavedTree& tree : kSavedTrees) {
        if (!allTrees && tree.id != RegKeyOrderProcessing)
            continue;
        std::vector<RegistryTreeKey> treeKeys;
        // The keys of all trees come in one list; this picks out those of the current tree.
        for (const SavedKey& saved : keys)
            if (saved.tree == tree.id)
                treeKeys.push_back(saved.key);
        std::vector<RegistryTreeKey> before;
        // The old content is read first, and if that fails the "||" skips the replacement, so a
        // tree that could not be remembered is not overwritten.
        if (!registry.ReadTree(tree.id, before) || !registry.ReplaceTree(tree.id, treeKeys)) {
            putBack();
            error = notApplied;
            return false;
        }
        replaced.emplace_back(tree.id, std::move(before));
    }
    // Without views in the file, the program's present views file stays as it is.
    if (hasUserFields) {
        const CString current = GetProgramPath(kUserFieldsEntry);
        // The present views file is copied aside before the restored one takes its place.
        if (FileExists(current))
            CopyFileOver(current, GetProgramPath(kUserFieldsBackup));
        if (!CopyFileOver(userFields, current)) {
            putBack();
            error = notApplied;
            return false;
        }
    }
    return true;
}
