#pragma once
// The customer e-mail templates and the settings of e-mailing customers. The orders object holds
// one CEmailCustomersPage and reads its templates, pause rules and counters when it e-mails the
// customers of orders; the options page of the main program edits the same object.
#include "Platform/Afx/String.h"

#include <array>

// One customer e-mail template. Each field is stored under the value of the same name followed by
// the template's number.
struct EmailTemplateRecord {
    // Attached unchanged when IncludeFile is set.
    CString FileName;
    CString Name;
    // Attach a document made for the order, of the kind ReportType.
    bool IncludeReport = false;
    // The user's own HTML report, filled for the order when ReportType is 3.
    CString ReportName;
    // 6 for HTML once the template dialog has passed it; 1 for a template that never did. The
    // attachment is made as HTML either way.
    int Format = 1;
    bool ZipReport = false;
    bool IncludeFile = false;
    // With SendTo 2 this is the recipient itself (order macros allowed).
    CString CC;
    CString BCC;
    CString Subject;
    // ".txt" or ".html"; the message is HTML when its text begins with "<HTML>".
    CString MessageFile;
    // Only ever from the stored value: a template the user may not delete.
    bool Sample = false;
    // 0 invoice, 1 packing list, 2 purchase order, 3 the user's report ReportName.
    int ReportType = 0;
    // 0 the order's customer, 1 an address typed in each time, 2 the fixed address in CC,
    // 3 the supplier of the order's goods.
    int SendTo = 0;
    // 0 sent as made, 1 the user edits each message, 2 each message goes to an external editor.
    int Edit = 0;
    // A dated memo note of AddToMemoText (macros expanded) once sent.
    bool AddToMemo = false;
    // A dated memo note of the whole message, between "[[" and "]]", once sent.
    bool AddToMemo2 = false;
    CString AddToMemoText;
    // Send only while the order's e-mail flag ChckEmailBeforeSentNum is clear.
    bool CheckEmailBeforeSent = false;
    bool SetFlagWhenSent = false;
    // 0 to 3: bEmailSent, bEmailFeedback, bEmailExtra1, bEmailExtra2.
    int ChckEmailBeforeSentNum = 0;
};

// Headless: the values of the main program's options page, without the page.
class CEmailCustomersPage {
public:
    static constexpr int kMaxTemplates = 200;
    static constexpr int kDefaultTemplates = 10;

    // Loads the stored templates and page values.
    CEmailCustomersPage();

    // Reads the page values and the templates; with none stored, the first eight defaults. "Drop
    // Ship" and "Suppliers" are appended while their marks are unset and there is room. Writes
    // nothing: the marks are stored by SaveTemplates, together with the list that holds them.
    void LoadTemplates();
    // Writes the page values, the templates in use, their count and the two marks.
    void SaveTemplates();

    // The seconds to pause before the next e-mail; 0 when no pause is due.
    int GetPauseSeconds() const;
    // Sleeps for the pause length (1 to 998 seconds); 999, or anything outside, means no pause.
    // The caller resets m_nSentCount afterwards.
    void PauseSending() const;

    // The whole message text of a template in use; empty for another number or an unreadable file.
    CString GetTemplateText(int number) const;

    // Appends a template (its Sample kept as given); false when the list is full.
    bool AddTemplate(const EmailTemplateRecord& record);
    // Removes a template, moving the later ones down; false for a number not in use or a sample.
    bool DeleteTemplate(int number);
    // A template in use whose Sample is clear.
    bool CanDeleteTemplate(int number) const;

    // The ten default templates (message files in the program folder), in list order.
    static EmailTemplateRecord MakeDefaultTemplate(int number);

    // The options sheet position of the page.
    int m_nPageIndex = 0;
    // The message text of the selected template, for the page's window.
    CString m_sMessageText;
    // The page list's selection: -1 for none.
    int m_nSelected = -1;

    BOOL m_bConfirm = FALSE;
    BOOL m_bStopOnError = FALSE;
    int m_nEmailsToWaitFor = 0;
    BOOL m_bPauseOnSend = FALSE;
    int m_nSecondsToWait = 0;

    // The first m_nTemplates are in use, without gaps.
    std::array<EmailTemplateRecord, kMaxTemplates> m_Templates;
    int m_nTemplates = 0;
    // The template chosen in the orders window.
    int m_nCurrentTemplate = 0;
    // The current site, for the e-mail setup opened from the page.
    CString m_sSiteName;
    // E-mails sent since the last pause; counted up and reset by the e-mailing of customers.
    int m_nSentCount = 0;

private:
    // Whether the list holds (or once held) "Drop Ship" and "Suppliers".
    bool m_bExtraTemplates1 = false;
    bool m_bExtraTemplates2 = false;
};

// The names the user sees for the order's four e-mail flags, loaded on first use.
void GetEmailFlagNames(CString& flag1, CString& flag2, CString& flag3, CString& flag4);
// Reads the four names (defaults for empty or missing values) into the process-wide names.
void LoadEmailFlagNames();
// Writes the process-wide names.
void SaveEmailFlagNames();
// The process-wide names themselves (flags 0 to 3), which the flag-names window edits in place.
CString& EmailFlagName(int flag);
// Makes the next GetEmailFlagNames read the store again (a test's fresh settings).
void ForgetEmailFlagNames();
