/*
 * Saves the dialog's settings to a file and restores them, leaving the file work to
 * CSavedSettingsFile.
 */
#include "Main/orders/SavedSettingsFile.h"
#include "Main/orders/WendleOrdersDlg.h"

bool CWendleOrdersDlg::SaveSettingsToFile(const CString& path, CString& error) {
    // Set first, so that SaveSettings already sees the new path.
    m_Settings.Backup.sSettingsFile = path;
    SaveSettings(false);
    return CSavedSettingsFile::Save(path, error);
}

bool CWendleOrdersDlg::RestoreSettingsFromFile(const CString& path, CString& error,
                                               const std::function<bool()>& confirm) {
    if (!CSavedSettingsFile::Restore(path, error, confirm))
        return false;
    // A failed restore leaves this flag as it was.
    m_bDontSaveSettings = true;
    return true;
}
