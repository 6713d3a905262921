/*
 * Stores, checks and suggests the folder for printed PDF files. The setting lives in the registry
 * key that is read and written here with the same names. Writing only trims the text, so a caller
 * that wants a usable folder runs the check first.
 */
#include "Common/Files/PrintToFolder.h"

#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/RegistryKey.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

CString ReadPrintToFolder() {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, "");
}

bool WritePrintToFolder(const CString& folder) {
    CString trimmed = folder;
    trimmed.Trim();
    return CRegistryKey().WriteString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, trimmed);
}

CString CheckPrintToFolder(const CString& folder) {
    CString trimmed = folder;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return "Please choose the folder to keep the PDF files in.";
    const CString path = ToSystemPath(trimmed);
    // A relative folder would follow wherever the program happens to be started.
    if (path[0] != '/')
        return "Please give the whole path of the folder for the PDF files, starting with /.";
    std::error_code error;
    const auto status = std::filesystem::status(path.str(), error);
    // A folder that does not exist yet passes; only an existing path that is no directory is
    // refused. The error code overload keeps a failed lookup from throwing.
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        CString text;
        text.Format("%s is a file, not a folder: please choose a folder for the PDF files.",
                    path.GetString());
        return text;
    }
    return CString();
}

CString DefaultPrintToFolder() {
    const char* home = std::getenv("HOME");
    // HOME wins when it is an absolute path, so "/home/shop" gives "/home/shop/PDF"; otherwise the
    // user database is asked.
    if (home && home[0] == '/')
        return CString(home) + "/PDF";
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
        return CString(user->pw_dir) + "/PDF";
    return CString();
}
