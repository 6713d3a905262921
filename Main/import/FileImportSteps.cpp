#include "Main/import/FileImportSteps.h"

#include "Common/Files/FileGen.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/FileColumns.h"
#include "Platform/Win/System.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// Room for a row with more fields than its header.
constexpr int kSpareFields = 1000;

void DeleteQuietly(const CString& path) {
    if (path.IsEmpty())
        return;
    std::error_code ignored;
    std::filesystem::remove(ToSystemPath(path).GetString(), ignored);
}

// A NUL as the two characters \0, so that a log line shows what follows it.
CString VisibleNul(const CString& text) {
    std::string shown;
    for (char c : text.str())
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return CString(shown);
}

bool HoldsNul(const CStringArray& fields) {
    for (int i = 0; i < fields.GetSize(); ++i)
        if (fields[i].Find('\0') >= 0)
            return true;
    return false;
}

} // namespace

ImportWorkFiles::ImportWorkFiles() : m_Folder("_dwd", GetProgramFolder()) {}

ImportWorkFiles::~ImportWorkFiles() {
    DeleteQuietly(copy);
    DeleteQuietly(second);
    DeleteQuietly(remapped);
}

CString ImportWorkFiles::MakeCopy() {
    if (!m_Folder.IsValid())
        return CString();
    std::string pattern = (m_Folder / "_dwdXXXXXX").str();
    const int handle = mkstemp(pattern.data());
    if (handle < 0)
        return CString();
    ::close(handle);
    return CString(pattern);
}

CString StripOpeningQuote(const CString& field) {
    if (!field.IsEmpty() && field[0] == '"')
        return field.Mid(1, field.GetLength() - 2);
    return field;
}

bool CopyWithoutBlankLines(const CString& from, const CString& to, const CString* newHeading) {
    g_Log.AddLine("Removing blank lines");
    CString line;
    CFileGen input;
    if (!input.Open(from, 1)) {
        line.Format("Can't open %s (%ld)", from, static_cast<long>(errno));
        g_Log.AddLine(line);
        return false;
    }
    DeleteQuietly(to);
    CFileGen output;
    if (!output.Open(to, 2)) {
        line.Format("1. Can't open %s to write to (%ld)", to, static_cast<long>(errno));
        g_Log.AddLine(line);
        return false;
    }
    long blanks = 0;
    bool first = true;
    bool failed = false;
    for (bool atEnd = false; !atEnd;) {
        CString text;
        atEnd = input.ReadLine(text);
        if (text.IsEmpty()) {
            ++blanks;
            continue;
        }
        if (first && newHeading)
            text = *newHeading;
        first = false;
        if (!output.WriteLine(text, true)) {
            line.Format("1. Can't write %s to %s (%ld)", text, to, static_cast<long>(errno));
            g_Log.AddLine(line);
            failed = true;
        }
    }
    input.Close();
    output.Close();
    if (failed)
        return false;
    CLogIndentScope deeper;
    line.Format("%ld blank lines removed", blanks);
    g_Log.AddLine(line);
    return true;
}

long ImportFileRows(const CString& fileName, const RowFileLayout& layout,
                    const std::function<void(const CStringArray& row)>& takeRow) {
    g_Log.AddLine("");
    CString line;
    line.Format("Processing %s...", fileName);
    g_Log.AddLine(line);
    CLogIndentScope indent;

    ImportWorkFiles work;
    work.copy = work.MakeCopy();
    if (work.copy.IsEmpty()) {
        g_Log.AddLine("Can't make temporary file");
        return -1;
    }
    std::error_code error;
    std::filesystem::copy_file(ToSystemPath(fileName).GetString(), work.copy.GetString(),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        line.Format("Can't copy %s to %s (%ld)", fileName, work.copy, static_cast<long>(error.value()));
        g_Log.AddLine(line);
        return -1;
    }
    work.second = work.copy + "2";
    if (!CopyWithoutBlankLines(work.copy, work.second))
        return -1;
    // A file of blank lines only is no fault: there is nothing in it to import.
    if (std::filesystem::file_size(work.second.GetString(), error) == 0 && !error)
        return 0;

    ColumnRemapOptions options = FileImportRemapOptions(layout.title, '"', true, ',', true);
    options.bKeepLineBreaks = layout.keepLineBreaks;
    work.remapped = RemapFileColumns(work.second, layout.header, layout.mainField, options);
    CDelimitedFileReader reader('"', true, ',', true);
    reader.SetKeepLineBreaks(layout.keepLineBreaks);
    if (work.remapped.IsEmpty() || !reader.Open(work.remapped, 0, false))
        return -1;
    const int columns = reader.GetHeaderCount();
    {
        CLogIndentScope deeper;
        line.Format("%ld fields per %s found (%s format)", static_cast<long>(columns), layout.kind,
                    "Fennick Order Processing");
        g_Log.AddLine(line);
    }
    g_Log.AddLine("Checking each line conforms to format found");

    long count = 0;
    CStringArray row;
    RunReported(layout.title, [&] {
        for (bool endOfFile = false; !endOfFile;) {
            row.RemoveAll();
            row.SetSize(columns + kSpareFields);
            bool endOfRecord = false;
            bool any = false;
            for (int position = 0; !endOfRecord && !endOfFile; ++position) {
                CString field = reader.ReadField(endOfRecord, endOfFile);
                any = any || !field.IsEmpty() || !endOfRecord;
                if (position < row.GetSize())
                    row[position] = StripOpeningQuote(field);
            }
            // The line end of the last row is no row of its own.
            if (!any && endOfFile)
                break;
            if (HoldsNul(row)) {
                line.Format("Line has been removed - a field of it holds a NUL character [%s]",
                            VisibleNul(reader.GetCurrentLine()));
                g_Log.AddLine(line);
                continue;
            }
            takeRow(row);
            ++count;
        }
    });
    reader.Close();
    return count;
}

namespace {

// The index of the header of exactly that name, -1 when there is none.
int KeyColumnIndex(const CStringArray& headers, const CString& name) {
    for (int i = 0; i < headers.GetSize(); ++i) {
        if (headers[i] == name)
            return i;
    }
    return -1;
}

// The key an order is stored under: the stored key column's value, else the order key.
CString StoredKeyOf(const CStringArray& fields, const CString& key, int storedKeyField) {
    const CString given = storedKeyField >= 0 && storedKeyField < fields.GetSize()
                              ? StripOpeningQuote(fields[storedKeyField])
                              : CString();
    return given.IsEmpty() ? key : given;
}

} // namespace

namespace {

// One read of the file: the orders with a NUL in a field and, for the stored keys in comingBack,
// those whose later group of rows holds a row not met before. groups (may be null) gets a hash of
// the stored key of each group of rows, in file order.
std::map<CString, CString> ReadRefusals(const CString& file, char separator, const CString& keyColumn,
                                        const CString& storedKeyColumn,
                                        const std::unordered_set<size_t>& comingBack,
                                        std::vector<size_t>* groups) {
    std::map<CString, CString> refused;
    CDelimitedFileReader reader('"', true, separator, true);
    if (!reader.Open(file, 0, false))
        return refused;
    const CStringArray& headers = reader.GetHeaderNames();
    const int keyField = std::max(KeyColumnIndex(headers, keyColumn), 0);
    const int storedKeyField = storedKeyColumn.IsEmpty() ? -1 : KeyColumnIndex(headers, storedKeyColumn);
    const bool grouping = groups || !comingBack.empty();
    // The rows of each stored key so far, as hashes: a later group of rows already seen (a report
    // joined to one that ended with the same order) loses nothing when it meets the order stored.
    // Kept only for the keys that come back in a later group.
    std::map<CString, std::set<size_t>> rowsOf;
    CString previous;
    CString storedKey;
    bool first = true;
    bool laterGroup = false;
    bool comesBack = false;
    for (bool endOfFile = false; !endOfFile;) {
        reader.ReadRecord(endOfFile);
        const CStringArray& fields = reader.GetRecordFields();
        if (fields.GetSize() <= keyField || (endOfFile && fields.GetSize() == 1 && fields[0].IsEmpty()))
            continue;
        const CString key = StripOpeningQuote(fields[keyField]);
        for (int i = 0; i < fields.GetSize(); ++i) {
            if (fields[i].Find('\0') < 0 || refused.count(key) > 0)
                continue;
            CString reason;
            reason.Format("its field %s holds a NUL character",
                          i < headers.GetSize() ? headers[i].GetString() : "past the last column");
            refused.emplace(key, reason);
        }
        if (!grouping)
            continue;
        if (first || key != previous) {
            storedKey = StoredKeyOf(fields, key, storedKeyField);
            const size_t hash = std::hash<std::string>()(storedKey.str());
            if (groups)
                groups->push_back(hash);
            comesBack = comingBack.count(hash) > 0;
            laterGroup = comesBack && rowsOf.count(storedKey) > 0;
            previous = key;
            first = false;
        }
        if (!comesBack)
            continue;
        std::string row;
        for (int i = 0; i < fields.GetSize(); ++i)
            row += fields[i].str() + '\x1F';
        const bool added = rowsOf[storedKey].insert(std::hash<std::string>()(row)).second;
        if (laterGroup && added && refused.count(key) == 0)
            refused.emplace(key, "its rows are not together in the file: other orders' rows stand between "
                                 "them, and its later rows would be lost");
    }
    return refused;
}

} // namespace

std::map<CString, CString> FindOrdersToRefuse(const CString& file, char separator, const CString& keyColumn,
                                              bool grouping, const CString& storedKeyColumn) {
    // The first read keeps one hash a group, so the rows are remembered only for the stored keys
    // that start more than one group: remembering every order's rows cost a few hundred bytes an
    // order, all held until the last row. When no key comes back, that read found all there is.
    std::vector<size_t> groups;
    std::map<CString, CString> refused =
        ReadRefusals(file, separator, keyColumn, storedKeyColumn, {}, grouping ? &groups : nullptr);
    std::sort(groups.begin(), groups.end());
    std::unordered_set<size_t> comingBack;
    for (size_t i = 1; i < groups.size(); ++i) {
        if (groups[i] == groups[i - 1])
            comingBack.insert(groups[i]);
    }
    if (comingBack.empty())
        return refused;
    return ReadRefusals(file, separator, keyColumn, storedKeyColumn, comingBack, nullptr);
}

CString OrderRefusalLine(const CString& key, const CString& reason) {
    return "Order " + VisibleNul(key) + " not imported - " + reason;
}
