#pragma once
// A channel's order file through the steps of the channel frame that read it, with the importer's
// own parameters and line edits: the work lines, the column rewrite, the scan for orders the file
// cannot give whole, and every record of the rewritten file. Nothing is written to a database.
// Whatever the bytes, the rewritten file has the layout's header and every field is UTF-8 (a NUL
// stays a character of its field).
#include "Common/Settings/LogFile.h"
#include "FuzzFile.h"
#include "Main/channels/ChannelFileImport.h"
#include "Main/channels/WorkLineReader.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/FileColumns.h"
#include "Main/import/FileImportSteps.h"
#include "Platform/Afx/CodePage.h"

#include <cstdlib>
#include <fstream>

namespace fuzzing {

inline void RequireUtf8(const CString& text) {
    if (!IsUtf8(text.view()))
        std::abort();
}

inline void ReadChannelFile(const ChannelImportParameters& parameters, const uint8_t* data, size_t size,
                            const WorkLineEdit& edit) {
    CStringArray log;
    CLogFile::ScopedToMemory quiet(g_Log, log);
    CLogFile::ScopedSilent silent(g_Log, true);
    const std::string copy = WriteFuzzFile(".channel", data, size);
    const std::string second = copy + "2";
    CWorkLineReader reader;
    if (reader.Open(copy.c_str())) {
        const WorkLineSource next = [&reader](CString& line) { return reader.Next(line); };
        std::ofstream out(second, std::ios::binary | std::ios::trunc);
        CString line;
        while (edit ? edit(next, line) : next(line))
            if (!line.IsEmpty())
                out << line.str() << "\r\n";
    }
    ColumnRemapReport report;
    const ColumnRemapOptions options =
        OrderImportRemapOptions(static_cast<int>(parameters.channel), false, '"',
                                parameters.keepQuotesInRewrite, parameters.separator, true, false);
    const CString remapped =
        RemapFileColumns(second.c_str(), parameters.expectedHeader, parameters.keyColumn, options, &report);
    if (!remapped.IsEmpty()) {
        for (const auto& [key, reason] :
             FindOrdersToRefuse(remapped, parameters.separator, parameters.keyColumn, parameters.grouping))
            RequireUtf8(OrderRefusalLine(key, reason));
        CDelimitedFileReader reader('"', true, parameters.separator, true);
        if (reader.Open(remapped, 0, false)) {
            bool known = false;
            for (const ChannelLayout& layout : parameters.layouts)
                known = known || layout.columns == reader.GetHeaderCount();
            if (!known)
                std::abort();
            bool endOfFile = false;
            for (int records = 0; !endOfFile && records < 100000; ++records) {
                reader.ReadRecord(endOfFile);
                for (const CString& field : reader.GetRecordFields())
                    RequireUtf8(field);
            }
        }
        unlink(remapped.GetString());
    }
    unlink(second.c_str());
    unlink(copy.c_str());
}

} // namespace fuzzing
