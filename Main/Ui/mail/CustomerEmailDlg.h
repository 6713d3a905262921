#pragma once
// CCustomerEmailDlg: edits one customer e-mail template (EmailTemplateRecord but its sample mark).
// The templates page hands the fields in and, after OK, reads the twenty template members back.
// It also writes a new message file from a built-in default and opens message files for editing.
#include "Common/Ui/ResizableDialog.h"
#include "Platform/Ui/ComboBox.h"

struct EmailTemplateRecord;

class CCustomerEmailDlg : public CResizableDialog {
public:
    CCustomerEmailDlg(const CString& name, BOOL includeReport, const CString& reportName, int format,
                      BOOL zipReport, BOOL includeFile, const CString& fileName, const CString& cc,
                      const CString& subject, const CString& messageFile, int reportType, int sendTo,
                      int edit, BOOL addToMemo, const CString& addToMemoText, BOOL setFlagWhenSent,
                      BOOL checkEmailBeforeSent, int chckEmailBeforeSentNum, BOOL addToMemo2,
                      const CString& bcc, CWnd* parent = nullptr);
    // The same from a record.
    explicit CCustomerEmailDlg(const EmailTemplateRecord& record, CWnd* parent = nullptr);

    // Copies the twenty template members into the record, leaving its Sample as it is.
    void CopyTo(EmailTemplateRecord& record) const;

    // The messages a new message file starts from: text lines ended by CR LF, and one line of HTML.
    static CString DefaultTextMessage();
    static CString DefaultHtmlMessage();

    static constexpr int kHtmlFormat = 6;
    static constexpr int kMaxMemoText = 255;

    CString m_sCC;
    CString m_sBCC;
    CString m_sName;
    CString m_sSubject;
    // The message file's text, shown only.
    CString m_sMessageText;
    CString m_sFileName;
    int m_nFormat;
    int m_bIncludeFile;
    int m_bIncludeReport;
    CString m_sReportName;
    int m_bZipReport;
    CString m_sMessageFile;
    int m_nReportType;
    int m_nSendTo;
    int m_nEdit;
    int m_bAddToMemo;
    int m_bAddToMemo2;
    CString m_sAddToMemoText;
    int m_nChckEmailBeforeSentNum;
    int m_bCheckEmailBeforeSent;
    int m_bSetFlagWhenSent;
    // The captions of the four flag buttons.
    CString m_sFlagNames[4];

    // Reads the controls and enables what the ticks and choices call for.
    void UpdateControls();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnEditMessage();
    void OnBrowseReport();
    void OnBrowseAttachment();
    void OnBrowseMessageFile();
    void OnAddToMemo();
    void OnEmailFlagNames();
    void ShowFlagNames();
    void Enable(int id, bool enable);

    CComboBox m_formatList;
    bool m_bOpened = false;
};
