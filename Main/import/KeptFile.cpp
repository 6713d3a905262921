/*
 * Renames a file within its own folder to a dated name that is still free, giving up after 999
 * names.
 */
#include "Main/import/KeptFile.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Platform/Afx/Time.h"

#include <filesystem>
#include <system_error>

CString KeepFileUnderDatedName(const CString& file, const char* stampFormat) {
    namespace fs = std::filesystem;
    const fs::path path(ToSystemPath(file).GetString());
    const CString stamp = CTime::GetCurrentTime().Format(stampFormat);
    std::error_code error;
    for (int n = 1; n < 1000; ++n) {
        // With stamp "-S", "orders.csv" is tried as "orders-S.csv", then "orders-S_2.csv", so the
        // extension survives.
        CString name = CString(path.stem().string().c_str()) + stamp;
        if (n > 1)
            name += AppendNumber("_", n);
        fs::path target = path.parent_path() / (std::string(name.GetString()) + path.extension().string());
        if (fs::exists(target, error))
            continue;
        // A failed rename ends the search with an empty result; only a taken name leads to another
        // try.
        fs::rename(path, target, error);
        return error ? CString() : CString(target.string().c_str());
    }
    return CString();
}
