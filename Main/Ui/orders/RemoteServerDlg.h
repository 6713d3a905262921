#pragma once
// CRemoteServerDlg: where an order export is uploaded by FTP. The opener hands the values in and
// takes them back after OK; "Test sending file" uploads a small file with them and removes it.
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"

enum class RemoteTestResult { FileNotWritten, Uploaded, UploadFailed };

// Writes "TestFile.txt" into the program folder, uploads it beside `exportFile` on the server and
// removes it there again. The transfer's lines go to the run log.
RemoteTestResult SendRemoteTestFile(const CString& exportFile, const CString& server, const CString& user,
                                    const CString& password, bool passive, long port);

class CRemoteServerDlg : public CDialog {
public:
    explicit CRemoteServerDlg(CWnd* parent = nullptr);

    CString m_strExportFile;
    CString m_strServer;
    CString m_strPassword;
    bool m_bPassive = false;
    bool m_bEncrypt = false;
    long m_nPort = 0;
    bool m_bRemoveAfterUpload = false;
    long m_nTimeout = 0;
    CString m_strUser;

    // The lines of the last failed test, as the results window showed them.
    CStringArray m_arrTestLines;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnTestSend();

private:
    CListBox m_log;
};
