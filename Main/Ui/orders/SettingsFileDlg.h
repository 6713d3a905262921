#pragma once
// CSettingsFileDlg: asks for the saved-settings file (".zvs") that the order program's settings
// are saved to or restored from. The caller sets m_strSettingsFile first and uses it after OK.
#include "Common/Ui/ResizableDialog.h"

class CSettingsFileDlg : public CResizableDialog {
public:
    explicit CSettingsFileDlg(bool saveMode, CWnd* parent = nullptr);

    CString m_strSettingsFile;
    bool m_bSaveMode;

    // The file chooser: a save dialog when saving, else an open dialog for an existing file.
    void OnBrowse();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
