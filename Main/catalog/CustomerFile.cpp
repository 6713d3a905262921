/*
 * Writes the export to a work file and swaps it in at the end. Open must come first, then the
 * rows, then Commit; a failed write is remembered in m_bFailed, so Commit refuses even when the
 * result of a single row was ignored. Whatever was not committed is removed by Discard, which
 * Open, a failing Commit and the destructor call.
 */
#include "Main/catalog/CustomerFile.h"

#include "Common/Helpers/FileHelpers.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

const char* const kCustomerFileHeading =
    "Name,ID,Company,Address1,Address2,Address3,Address4,County,PostCode,Country,VATNumber,Fax,Tel,Email,"
    "Type,Code,Notes";

namespace {
constexpr char kLineEnd[] = "\r\n";
}

CString CustomerFileValue(const CString& value) {
    CString quoted = value;
    // The value 5" pipe becomes "5"" pipe".
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

CCustomerFileWriter::~CCustomerFileWriter() {
    Discard();
}

bool CCustomerFileWriter::Open(const CString& fileName) {
    Discard();
    m_bFailed = false;
    m_strTarget = fileName;
    CreateFolderPath(fileName, true);
    const std::filesystem::path target(fileName.str());
    // Beside the target, so the rename stays on one file system.
    std::string work = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the name it chose over the X characters, so work must be a modifiable buffer
    // and holds the real name afterwards.
    const int descriptor = mkstemp(work.data());
    if (descriptor < 0)
        return false;
    m_file = fdopen(descriptor, "wb");
    if (!m_file) {
        // m_strWorkFile is not set yet, so Discard could not clean up; descriptor and file are
        // released here.
        close(descriptor);
        std::remove(work.c_str());
        return false;
    }
    m_strWorkFile = work.c_str();
    return WriteText(CString(kCustomerFileHeading) + kLineEnd);
}

bool CCustomerFileWriter::WriteRow(const CStringArray& values) {
    CString line;
    for (int k = 0; k < kCustomerFileColumns; ++k) {
        if (k > 0)
            line += ",";
        line += CustomerFileValue(k < values.GetSize() ? values[k] : CString());
    }
    return WriteText(line + kLineEnd);
}

bool CCustomerFileWriter::WriteText(const CString& text) {
    if (!m_file)
        return false;
    if (std::fwrite(text.GetString(), 1, text.GetLength(), m_file) != static_cast<size_t>(text.GetLength()))
        m_bFailed = true;
    return !m_bFailed;
}

bool CCustomerFileWriter::Commit() {
    if (!m_file)
        return false;
    // fclose writes out what is still buffered, so a full disk may show only now. m_file is
    // cleared either way, because a stream must not be closed twice.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed || m_bFailed) {
        Discard();
        return false;
    }
    // mkstemp makes the file for its owner only; the export is an ordinary file.
    std::error_code error;
    std::filesystem::permissions(m_strWorkFile.str(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 error);
    std::filesystem::rename(m_strWorkFile.str(), m_strTarget.str(), error);
    if (error) {
        Discard();
        return false;
    }
    // With the name forgotten, Discard has nothing left to remove.
    m_strWorkFile.Empty();
    return true;
}

void CCustomerFileWriter::Discard() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_strWorkFile.IsEmpty()) {
        std::remove(m_strWorkFile);
        m_strWorkFile.Empty();
    }
}
