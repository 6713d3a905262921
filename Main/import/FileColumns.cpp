#include "Main/import/FileColumns.h"

#include "Common/Files/FileGen.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/DelimitedFileReader.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

const ErrorTitle kFileColumnsTitle("Order Import Base");

constexpr int kLogPieceLength = 200;
constexpr int kWriteBlock = 1 << 16;

struct FileLayout {
    long columns;
    int orderType;
    int otherOrderType; // -1: the layout is one order type's alone
};

constexpr FileLayout kFileLayouts[] = {
    {3, 5, 11},  {5, 5, 11},  {46, 5, 11},  {34, 1, 8},  {40, 1, 8},
    {41, 1, 8},  {21, 7, -1}, {54, 13, -1}, {25, 3, -1}, {29, 3, -1},
    {55, 9, -1}, {26, 2, -1}, {56, 10, -1}, {27, 4, -1}, {100, 12, -1},
};

void DeleteFileQuietly(const CString& path) {
    std::error_code ignored;
    std::filesystem::remove(ToSystemPath(path).GetString(), ignored);
}

// The texts between separators of a list that ends with one; empty names are kept.
CStringArray SplitWantedList(const CString& wanted, char separator) {
    CStringArray names;
    int start = 0;
    for (int at = wanted.Find(separator); at >= 0; at = wanted.Find(separator, start)) {
        names.Add(wanted.Mid(start, at - start));
        start = at + 1;
    }
    return names;
}

CString JoinFields(const CStringArray& fields) {
    CString text;
    for (int i = 0; i < fields.GetSize(); ++i) {
        if (i > 0)
            text += ",";
        text += fields[i];
    }
    return text;
}

// Appends the value as the output must hold it for a reader with the same settings to read it back
// as it was read: a field read with its quotes kept gets its inner quotes doubled again, one read
// without them is quoted when it holds the separator or a quote. Without quotes at field start
// nothing is ever quoted, so nothing needs to be.
void AppendWrittenField(CString& out, const CString& value, const ColumnRemapOptions& options) {
    if (!options.bQuotesAtFieldStart) {
        out += value;
        return;
    }
    const char quoteText[] = {options.cQuote, '\0'};
    const std::string_view quote(quoteText);
    const std::string_view text = value.view();
    std::string_view inner;
    if (options.bKeepQuotes) {
        if (text.size() < 2 || text[0] != options.cQuote) {
            out += value;
            return;
        }
        inner = text.substr(1, text.size() - 2);
    } else {
        const char specialText[] = {options.cSeparator, options.cQuote, '\r', '\n', '\0'};
        const std::string_view special(specialText);
        if (special.empty() || text.find_first_of(special) == std::string_view::npos) {
            out += value;
            return;
        }
        inner = text;
    }
    if (!quote.empty())
        out += quote[0];
    for (const char c : inner) {
        out += c;
        if (!quote.empty() && c == quote[0])
            out += c;
    }
    if (!quote.empty())
        out += quote[0];
}

// The header indexes a list of names takes when they are looked up one after the other as
// CDelimitedFileReader::GetFieldByName looks them up. Each lookup starts where the last match left
// the cursor, so duplicate headers come back in turn and the answer depends on the cursor a record
// starts with: the indexes are worked out once for each such cursor (one or two in a file), not
// for every record.
class CColumnLookups {
public:
    CColumnLookups(const CDelimitedFileReader& reader, const CStringArray& names)
        : m_reader(reader), m_names(names), m_plans(static_cast<size_t>(std::max(reader.GetHeaderCount(), 0))) {}

    // The index of each name's column (-1: none) for lookups starting at cursor; the cursor is
    // moved past them as the reader's own lookups would move it.
    const std::vector<int>& Take(int& cursor) {
        const bool known = cursor >= 0 && cursor < static_cast<int>(m_plans.size());
        Plan& plan = known ? m_plans[static_cast<size_t>(cursor)] : m_other;
        if (!plan.made || !known) {
            plan.indexes.clear();
            int moved = cursor;
            for (const CString& name : m_names)
                plan.indexes.push_back(m_reader.FindHeader(name, moved));
            plan.end = moved;
            plan.made = true;
        }
        cursor = plan.end;
        return plan.indexes;
    }

private:
    struct Plan {
        bool made = false;
        std::vector<int> indexes;
        int end = 0;
    };
    const CDelimitedFileReader& m_reader;
    CStringArray m_names;
    std::vector<Plan> m_plans;
    Plan m_other;
};

// A main field that is empty, or a pair of quotes around nothing as a reader that keeps quotes
// hands it out, names no record.
bool IsEmptyKey(const CString& key, const ColumnRemapOptions& options) {
    return key.IsEmpty() || (options.bKeepQuotes && options.bQuotesAtFieldStart && key.GetLength() == 2 &&
                             key[0] == options.cQuote && key[1] == options.cQuote);
}

// The index of the header the main field names, as GetFieldByName matches it; -1 for none.
int HeaderIndex(const CStringArray& headers, const CString& name) {
    const bool prefix = name.GetLength() > 0 && name[0] == '!';
    const std::string_view key = prefix ? name.view().substr(1) : name.view();
    for (int i = 0; i < headers.GetSize(); ++i)
        if (prefix ? headers[i].view().starts_with(key) : headers[i].view() == key)
            return i;
    return -1;
}

// The whole list over as many lines as it takes, none longer than a log piece and none empty.
void LogMissingColumns(const CString& missing) {
    CString rest = missing;
    CString piece = CutText(rest, kLogPieceLength);
    CString line;
    line.Format("Information only (not required):Fields not found in file are [%s]", piece);
    g_Log.AddLine(line);
    rest = rest.Mid(piece.GetLength());
    while (!rest.IsEmpty()) {
        piece = CutText(rest, kLogPieceLength);
        if (piece.IsEmpty())
            piece = rest.Left(1);
        g_Log.AddLine(piece);
        rest = rest.Mid(piece.GetLength());
    }
}

} // namespace

ColumnRemapOptions OrderImportRemapOptions(int channel, bool verbose, char quote, bool keepQuotes,
                                           char separator, bool quotesAtFieldStart, bool upperCase) {
    ColumnRemapOptions options;
    options.cQuote = quote;
    options.bKeepQuotes = keepQuotes;
    options.cSeparator = separator;
    options.bQuotesAtFieldStart = quotesAtFieldStart;
    options.nHeaderMode = channel == 2 || channel == 3 ? channel : 0;
    options.bUpperCase = upperCase;
    options.strKnownExtraColumns = kKnownExtraOrderColumns;
    options.bLogMissingColumns = verbose;
    options.title = kFileColumnsTitle;
    return options;
}

ColumnRemapOptions FileImportRemapOptions(const ErrorTitle& title, char quote, bool keepQuotes,
                                          char separator, bool quotesAtFieldStart) {
    ColumnRemapOptions options;
    options.cQuote = quote;
    options.bKeepQuotes = keepQuotes;
    options.cSeparator = separator;
    options.bQuotesAtFieldStart = quotesAtFieldStart;
    options.title = title;
    return options;
}

CString RemapFileColumns(const CString& fileName, const CString& wantedHeader, const CString& mainField,
                         const ColumnRemapOptions& options, ColumnRemapReport* report) {
    const CString outputName = fileName + "RM";
    CString result;
    RunReported(options.title, [&] {
        DeleteFileQuietly(outputName);
        CDelimitedFileReader reader(options.cQuote, options.bKeepQuotes, options.cSeparator,
                                    options.bQuotesAtFieldStart);
        reader.SetKeepLineBreaks(options.bKeepLineBreaks);
        if (!reader.Open(fileName, options.nHeaderMode, false)) {
            result = outputName;
            return;
        }
        CFileGen output;
        if (output.Open(outputName, 2)) {
            output.WriteLine(wantedHeader, true);
            CString wanted = wantedHeader;
            if (options.bUpperCase)
                wanted.MakeUpper();
            wanted += options.cSeparator;
            const CStringArray wantedNames = SplitWantedList(wanted, options.cSeparator);

            CString unread;
            for (const CString& name : reader.GetHeaderNames()) {
                CString probe = name + options.cSeparator;
                probe.TrimLeft();
                if (wanted.Find(probe) < 0 && options.strKnownExtraColumns.Find(name + ",") < 0)
                    AddToCommaList(unread, name);
            }
            if (!unread.IsEmpty()) {
                CString line;
                line.Format("The following fields appear in the file but are not read in: [%s]", unread);
                g_Log.AddLine(line);
            }

            const int mainIndex = HeaderIndex(reader.GetHeaderNames(), mainField);
            const int headerCount = reader.GetHeaderCount();
            if (report)
                report->columns = headerCount;
            bool endOfFile = false;
            bool written = false;
            CString missing;
            CString lastWritten;
            long removed = 0;
            CStringArray mainNames;
            mainNames.Add(mainField);
            CColumnLookups mainLookup(reader, mainNames);
            CColumnLookups wantedLookups(reader, wantedNames);
            int cursor = reader.GetLookupCursor();
            // Records go out in blocks: one write for each line would cost a system call per record.
            CString pending;
            CString record;
            while (!endOfFile) {
                reader.ReadRecord(endOfFile);
                const CStringArray& fields = reader.GetRecordFields();
                const CString& key = reader.GetFieldAt(mainLookup.Take(cursor).front());
                if (reader.IsRecordBroken()) {
                    CString line;
                    line.Format(
                        "Line removed - a quoted field in it never closes, nothing from it on is read [%s]",
                        CutText(JoinFields(fields), kLogPieceLength));
                    g_Log.AddLine(line);
                    if (report) {
                        report->broken = true;
                        // The last field is the open one: a main field after it was never read,
                        // and the line may have belonged to the record before.
                        if (!IsEmptyKey(key, options) && mainIndex < fields.GetSize() - 1)
                            report->faults.push_back(
                                {key, "a quoted field in one of its lines never closes"});
                        else if (!lastWritten.IsEmpty())
                            report->faults.push_back({lastWritten, "the line after it cannot be read"});
                    }
                    break;
                }
                if (IsEmptyKey(key, options)) {
                    // The reader hands the file's end as one more empty record when the last line
                    // has a line end: that is no line of the file.
                    if (endOfFile && fields.GetSize() == 1 && fields[0].IsEmpty())
                        break;
                    // A file of such lines must not become a log of them.
                    if (++removed <= kRemovedLinesLogged) {
                        CString line;
                        line.Format("Line removed - does not have a valid main field ID [%s]",
                                    JoinFields(fields));
                        g_Log.AddLine(line);
                    }
                    continue;
                }
                if (report && reader.GetRecordFieldCount() < headerCount) {
                    CString reason;
                    reason.Format("a line of it has %d of %d fields [%s]", reader.GetRecordFieldCount(),
                                  headerCount, JoinFields(fields));
                    report->faults.push_back({key, reason});
                }
                record.Empty();
                const std::vector<int>& columns = wantedLookups.Take(cursor);
                for (int i = 0; i < wantedNames.GetSize(); ++i) {
                    if (i > 0)
                        record += options.cSeparator;
                    const int column = columns[static_cast<size_t>(i)];
                    if (column >= 0)
                        AppendWrittenField(record, reader.GetFieldAt(column), options);
                    else if (!written)
                        AddToCommaList(missing, wantedNames[i]);
                }
                pending += record;
                pending += "\r\n";
                if (pending.GetLength() >= kWriteBlock) {
                    output.WriteLine(pending, false);
                    pending.Empty();
                }
                lastWritten = key;
                if (!written) {
                    written = true;
                    if (options.bLogMissingColumns)
                        LogMissingColumns(missing);
                }
            }
            if (!pending.IsEmpty())
                output.WriteLine(pending, false);
            if (report)
                report->withoutMainField = removed;
            if (removed > kRemovedLinesLogged) {
                CString line;
                line.Format("%ld more lines removed - they do not have a valid main field ID (%ld in all)",
                            removed - kRemovedLinesLogged, removed);
                g_Log.AddLine(line);
            }
            output.Close();
        }
        reader.Close();
        DeleteFileQuietly(fileName);
        result = outputName;
    });
    return result;
}

CString CheckFileType(long columns) {
    CString text;
    RunReported(kFileColumnsTitle, [&] {
        SetErrorStep(-13);
        for (const FileLayout& layout : kFileLayouts) {
            if (layout.columns != columns)
                continue;
            CString names = GetOrderTypeName(layout.orderType);
            if (layout.otherOrderType >= 0)
                names.Format("%s or %s", names, GetOrderTypeName(layout.otherOrderType));
            text.Format("This looks like a %s file", names);
            return;
        }
    });
    return text;
}
