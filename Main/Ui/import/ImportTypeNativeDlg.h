#pragma once
// CImportTypeNativeDlg: a native order file import type imports a local file or first fetches it
// from an FTP server; the FTP settings are kept as a record in the type's file field. The test
// button fetches the file once with the values on screen and saves nothing.
#include "Main/Ui/import/ImportTypeDlg.h"
#include "Platform/Ui/ListBox.h"

class CImportTypeNativeDlg : public CImportTypeDlg {
public:
    CImportTypeNativeDlg(const CString& orderTypeName, const CString& file, bool promptForFile,
                         const CString& name, CWnd* parent = nullptr);

    bool m_bRemote = false;
    bool m_bDeleteAfterFetch = false;
    CString m_sHost;
    bool m_bPassive = false;
    CString m_sUser;
    // In plain text while the window is open; scrambled in the record.
    CString m_sPassword;
    long m_nTimeoutSeconds = 30;
    long m_nPort = 21;
    // The server's folder of the file; the file text is then the file's name or a mask.
    CString m_sFolder;

    // The lines of the last failed test, as the results window showed them.
    CStringArray m_arrTestLines;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void EnableRemoteControls();
    void OnRemoteChange();
    void OnTestRetrieval();
    // The folder and the file text as the record's remote name.
    CString RemoteName() const;

private:
    CListBox m_log;
};
