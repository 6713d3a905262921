/*
 * Mails orders from templates: the order's data is filled into subject and message, a copy of a
 * document can be attached, and the mail goes out through CMailer. EmailOrders prepares a run,
 * with fresh templates, the question to the user and the log handling, and hands it to the
 * window's ProcessDocuments. EmailOrder deals with a single order, from the check for an earlier
 * mail to the memo and flag after sending. Both use the mailer's page, which counts the mails
 * sent, while the window's set of written keys stops repeats. Questions and editors go through the
 * installed prompts.
 */
#include "Main/mail/EmailCustomers.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/DocumentPrinting.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/documents/OrderMacroExpander.h"
#include "Main/documents/OrderSubstRecord.h"
#include "Main/mail/OrderMemoNote.h"
#include "Main/mail/ResultsCapture.h"
#include "Main/orders/OrderIdList.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrdersWindowSide.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Afx/Clock.h"
#include "Platform/Win/MessageBox.h"
#include "email/lib/Mailer.h"
#include "email/lib/SmtpAddress.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>

namespace {

const ErrorTitle kEmailCustomersTitle("Fennick Order Processing Error");
const char kCaption[] = "Fennick Order Processing";
// Picked by index and formatted into SQL as a column name, which cannot be bound; taking it from
// this fixed table keeps other text out of the statement.
const char* const kFlagColumns[] = {"bEmailSent", "bEmailFeedback", "bEmailExtra1", "bEmailExtra2"};
// Indexed by the report kind, 0 to 3, and put after the sales number to name the copy.
const char* const kCopyNames[] = {"EC_INV.html", "EC_PL.html", "EC_PO.html", "EC_CUST.html"};
constexpr int kAttachmentTries = 20;
const char kEditMark[] = "[%EDIT%]";

std::atomic<COrderMailPrompts*> s_prompts{nullptr};

// Only a bare name is looked up in the program folder; a path with a separator of either kind is
// used as it stands.
CString ProgramFile(const CString& path) {
    if (path.IsEmpty() || path.Find('\\') >= 0 || path.Find('/') >= 0)
        return path;
    return GetProgramPath(path);
}

CString Expand(const CString& text, const OrderSubstRecord& record, bool html) {
    return ExpandOrderMacros(text, record, html, 0, 0, 0, false, false, CString(), 0, 0,
                             static_cast<int>(g_nIncludeCountryPrintName),
                             static_cast<int>(g_nAddressBlockWidth), g_bEUFormatForAddresses);
}

// True when the order was read, whatever its customer's address: only the customer's own mail
// needs that, and it looks for itself.
bool LoadRecord(CWendleOrdersDlg& window, long orderSeq, OrderSubstRecord& record,
                const CString& lineFilter) {
    const CBaseWendleOrders& list = window.GetOrderList();
    return ReadOrderSubstData(orderSeq, record, static_cast<int>(g_nIncludeCountryPrintName), lineFilter,
                              list.m_arrViewFields, window.GetDocumentOptions().bOtherPricesIncludeVAT,
                              g_bEUFormatForAddresses, static_cast<int>(list.m_nCurrentView));
}

// Lets the user change `text` in an outside editor through a file named from `prefix` in the
// program folder; the file is removed afterwards. False leaves the text as it was.
bool EditInFile(COrderMailPrompts& prompts, CString& text, const char* prefix, const char* extension,
                const char* programName, const char* question) {
    const CString path = CreateUniqueProgramFile(prefix, extension);
    if (path.IsEmpty())
        return false;
    bool edited = false;
    // The text is read back only after the prompt reports an edit, so a cancelled edit cannot
    // change the mail.
    if (WriteFileText(path, text) && prompts.EditFile(path, programName, question)) {
        text = ReadFileText(path);
        edited = true;
    }
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // spoil a finished edit.
    std::error_code ignored;
    std::filesystem::remove(path.str(), ignored);
    return edited;
}

void LogReport(const CString& text) {
    g_Log.Report(text, CString(), MB_OK);
}

// Every order the mailing leaves out is named, with why, among the run's lines (the results
// window of a run from the orders window).
void LogLeftOut(const CString& salesNum, const CString& why) {
    CString line;
    line.Format("No email sent for order %s: %s", (LPCTSTR)salesNum, (LPCTSTR)why);
    LogReport(line);
}

void LogNoAddress(const CString& salesNum, bool delivery, const char* why) {
    CString text;
    text.Format("the %s email address %s", delivery ? "delivery" : "invoice", why);
    LogLeftOut(salesNum, text);
}

// The order's sales number, for naming an order that was not read whole; its id without one.
CString SalesNumberOf(CDBAccess& database, long orderSeq) {
    CString salesNum;
    if (!database.QueryFirstBound("SELECT sSalesNum FROM TOrder WHERE nOrderSeq = ?",
                                  {static_cast<long long>(orderSeq)}, salesNum) ||
        salesNum.IsEmpty())
        salesNum.Format("%ld", orderSeq);
    return salesNum;
}

void Box(const CString& text) {
    MessageBoxA(nullptr, text, kCaption, MB_OK);
}

} // namespace

// The pointer is kept but not owned: the object must outlive any mail in progress, or be replaced
// by null before it goes.
void SetOrderMailPrompts(COrderMailPrompts* prompts) {
    s_prompts = prompts;
}

// Works byte by byte; the cast keeps isalnum within its permitted range for bytes above 127.
// "A/12:3" becomes "A_12_3", so a sales number cannot add a folder to a path.
CString SafeFileNamePart(const CString& text) {
    CString safe = text;
    for (int i = 0; i < safe.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(safe[i]);
        if (!isalnum(c) && c != '-' && c != '_' && c != '.' && c != ' ')
            safe.SetAt(i, '_');
    }
    return safe;
}

// Made on first use and then kept, so orders mailed one at a time share one set of templates and
// one count of sent mails until EmailOrders replaces the page.
CEmailCustomersPage& COrderMailer::Page() {
    if (!m_page)
        m_page = std::make_unique<CEmailCustomersPage>();
    return *m_page;
}

// SendTo 3 is the value for which EmailOrder looks up the supplier's address. A number outside the
// templates gives false.
bool COrderMailer::SendsToSupplier(CWendleOrdersDlg&, int templateNumber) {
    CEmailCustomersPage& page = Page();
    return templateNumber >= 0 && templateNumber < page.m_nTemplates &&
           page.m_Templates[templateNumber].SendTo == 3;
}

CStringArray COrderMailer::TemplateNames() {
    // A page of its own, so that listing the names leaves the page of a current run alone.
    const CEmailCustomersPage page;
    CStringArray names;
    for (int i = 0; i < page.m_nTemplates; ++i)
        names.Add(page.m_Templates[static_cast<size_t>(i)].Name);
    return names;
}

bool COrderMailer::TemplateNotesMemo(int templateIndex) {
    const CEmailCustomersPage page;
    if (templateIndex < 0 || templateIndex >= page.m_nTemplates)
        return false;
    const EmailTemplateRecord& record = page.m_Templates[static_cast<size_t>(templateIndex)];
    return record.AddToMemo || record.AddToMemo2;
}

void COrderMailer::EmailOrders(CWendleOrdersDlg& window, const CString& orderIds, int templateIndex) {
    if (window.IsSelectionTooLarge())
        return;
    // Has to come before the document choice is read below, so that the choice is taken after the
    // window side has collected the dialog's data.
    if (window.HasWindowWork())
        window.GetWindowSide()->TakeDialogData();
    // A fresh copy of the templates for every run: the options page may have changed them.
    m_page = std::make_unique<CEmailCustomersPage>();
    CEmailCustomersPage& page = *m_page;
    COrderDocumentChoice choice = window.GetDocumentChoice();
    // A negative index stands for the template chosen in the window.
    const long number = templateIndex >= 0 ? templateIndex : choice.nEmailTemplate;
    if (number < 0 || number >= page.m_nTemplates)
        return;
    // The cleared flags are written back to the window's own choice, not just to this copy, before
    // the documents are processed.
    choice.bDocInvoice = choice.bDocPackingList = choice.bDocPurchaseOrder = choice.bDocReport = false;
    window.SetDocumentChoice(choice);

    // The question is about the ticked orders; one named order (the details sheet's) is not asked.
    if (orderIds.IsEmpty() && !window.IsSilent()) {
        CString question;
        question.Format("Do you want to send the %s email to the %ld selected customer(s)?",
                        (LPCTSTR)page.m_Templates[number].Name, window.GetOrderList().GetCheckedCount());
        if (MessageBoxA(nullptr, question, kCaption, MB_YESNO) != IDYES)
            return;
        if (window.GetWindowSide())
            window.GetWindowSide()->ShowAssistantMessage(
                "To not be asked before sending every email untick\n'Ask before sending every email' on the "
                "Email Customers options");
    }
    // The count starts at zero so that mails of an earlier run do not bring the first pause
    // forward.
    page.m_nCurrentTemplate = static_cast<int>(number);
    page.m_nSentCount = 0;

    CString condition;
    if (!orderIds.IsEmpty()) {
        // The text becomes part of the condition that selects the orders, so anything but an id
        // list ends the run before a mail is sent. Without ids the condition stays empty.
        if (!IsOrderIdList(orderIds)) {
            ReportFailureText("The orders to e-mail are not a list of order numbers; nothing was sent.",
                              kEmailCustomersTitle.title);
            return;
        }
        condition = OrderCondition(orderIds);
    }
    // An unattended run keeps the lines in its own log and asks nothing; with a window they are
    // shown afterwards, and the confirmations the options ask for are seen. Either way the run log
    // is silent: its reports are lines, not boxes.
    std::optional<CResultsCapture> capture;
    // These are optionals at function level because they have to last through ProcessDocuments;
    // guards declared inside the branches below would end before it starts.
    std::optional<CLogFile::ScopedSilent> silent;
    std::optional<CLogFile::ScopedUnattended> unattended;
    if (window.IsSilent()) {
        silent.emplace(g_Log);
        unattended.emplace(g_Log);
    } else {
        capture.emplace();
    }
    window.ProcessDocuments(kDocumentsEmail, condition, orderIds, number);
    // Skipped for a silent run, which has no capture, and when no line was collected.
    if (capture && capture->Lines().GetSize() > 0)
        capture->ShowResults(CString());
}

// Any flags value other than 0 selects the delivery address. A template number out of range counts
// as nothing to do and returns true, so the caller does not see a failure.
bool COrderMailer::EmailOrder(CWendleOrdersDlg& window, long orderSeq, const CString& lineFilter,
                              int templateNumber, long flags, CDBAccess& database) {
    CEmailCustomersPage& page = Page();
    if (templateNumber < 0 || templateNumber >= page.m_nTemplates)
        return true;
    return EmailOrder(window, orderSeq, page.m_Templates[templateNumber], lineFilter, flags != 0, &database,
                      &database);
}

// Returns false only when the copy of the document could not be made at the last try. An order
// left out, a mail declined by the user and one the mailer refused are logged and still return
// true. A return inside the block ends only the block; the clean-up after it still runs.
bool COrderMailer::EmailOrder(CWendleOrdersDlg& window, long orderSeq, const EmailTemplateRecord& record,
                              const CString& lineFilter, bool toDelivery, CDBAccess* databaseIn,
                              CDBAccess* display) {
    bool result = true;
    CString copyPath;
    RunReported(kEmailCustomersTitle, [&] {
        CEmailCustomersPage& page = Page();
        std::unique_ptr<CDBAccess> own;
        if (!databaseIn)
            own = std::make_unique<CDBAccess>(false);
        CDBAccess& database = databaseIn ? *databaseIn : *own;

        // A number outside 0 to 3 falls back to the first column. The same column is tested here
        // and set after sending.
        const int flagIndex = record.ChckEmailBeforeSentNum >= 0 && record.ChckEmailBeforeSentNum <= 3
                                  ? record.ChckEmailBeforeSentNum
                                  : 0;
        const char* flagColumn = kFlagColumns[flagIndex];
        if (record.CheckEmailBeforeSent) {
            CString sql;
            // Asks for the order only if it is still unflagged. An answer without a row leaves it
            // out; a query that fails does not, and the mail goes on.
            sql.Format("SELECT nOrderSeq FROM TOrder WHERE nOrderSeq = %ld AND %s = false", orderSeq,
                       flagColumn);
            CString unflagged;
            if (database.QueryValue(sql, unflagged, true) && unflagged.IsEmpty()) {
                LogLeftOut(SalesNumberOf(database, orderSeq), "it is marked as emailed already");
                return;
            }
        }

        OrderSubstRecord order;
        if (!LoadRecord(window, orderSeq, order, lineFilter)) {
            LogLeftOut(SalesNumberOf(database, orderSeq), "the order and its lines could not be read");
            return;
        }

        // The supplier of the first item stands for the whole mail; the line filter decides which
        // items were read.
        const CString supplier =
            record.SendTo == 3 && order.ItemSuppliers1.GetSize() > 0 ? order.ItemSuppliers1[0] : CString();
        CString key;
        // Order 1234 gives "#1234#", or "#1234Acme#" for a mail to the supplier Acme. With the
        // supplier in the key, one order can be mailed to several suppliers but only once to each.
        key.Format("#%ld%s#", orderSeq, (LPCTSTR)supplier);
        std::unordered_set<std::string>& writtenKeys = window.GetDocumentRun().WrittenKeys;
        if (writtenKeys.count(key.str()) > 0)
            return;
        // The field comes with the order from outside: "a@x;b@y" there would mail the invoice to a
        // stranger as well. Only a field holding one address gets the mail; no copy is made for
        // a mail that cannot go.
        const CString& customerAddress = toDelivery ? order.Delivery.sEmail : order.Invoice.sEmail;
        if (record.SendTo == 0 && !CSmtpAddress::IsSingleAddress(customerAddress)) {
            LogNoAddress(order.SalesNum, toDelivery,
                         customerAddress.IsEmpty() ? "is empty" : "is not one valid address");
            // Recorded although nothing was sent, so a second call for this order ends at the
            // check above and does not log the same line again.
            writtenKeys.insert(key.str());
            return;
        }

        CString attachments;
        if (record.IncludeFile && !record.FileName.IsEmpty())
            attachments = "_-_" + record.FileName;
        if (record.IncludeReport) {
            attachments += ";";
            // When making the copy fails each time, the 20 tries take 19 sleeps of one second,
            // because the last failure returns before the sleep.
            for (int attempt = 1; attempt <= kAttachmentTries; ++attempt) {
                CString path;
                if (!MakeEmailAttachment(window, orderSeq, order.SalesNum, record.ReportName, path,
                                         record.ReportType, lineFilter)) {
                    if (attempt == kAttachmentTries) {
                        LogLeftOut(order.SalesNum, "the copy of its document could not be made");
                        result = false;
                        return;
                    }
                } else if (path.IsEmpty()) {
                    // No template text: trying again would make nothing either.
                    break;
                } else if (WaitForFile(path, 10, 200)) {
                    attachments += path;
                    // Remembered for the removal at the end, since path exists only inside the
                    // loop.
                    copyPath = path;
                    break;
                }
                afx::SleepFor(std::chrono::milliseconds(1000));
            }
        }

        CString message = ReadFileText(ProgramFile(record.MessageFile));
        // Only the first six characters decide, in upper or lower case. A message that starts with
        // anything else, even a space, is handled as plain text.
        CString start = message.Left(6);
        start.MakeUpper();
        const bool html = start == "<HTML>";
        CString subject = Expand(record.Subject, order, html);
        message = Expand(message, order, html);

        // Read once, so that every check and call for this mail uses the same object even if other
        // prompts are installed meanwhile.
        COrderMailPrompts* prompts = s_prompts;
        CString to, cc, bcc;
        // Why To stayed empty, for the line that names the order.
        CString noAddress;
        // Decides the recipient: 0 the customer, 1 an address typed in, 2 the template's fixed
        // address, 3 the supplier. With another value To stays empty, and only an address entered
        // at the confirmation below lets the mail go.
        switch (record.SendTo) {
        case 0: {
            to = customerAddress;
            to.Trim(" \t");
            cc = record.CC;
            bcc = record.BCC;
            break;
        }
        case 1: {
            cc = record.CC;
            bcc = record.BCC;
            OrderMailPrompt prompt;
            prompt.subjectEditable = true;
            // An HTML message is not offered for typing here; it can be changed only in the
            // outside editor further down.
            prompt.withMessage = !html;
            prompt.customer = order.Invoice.sName;
            prompt.order = order.SalesNum;
            prompt.subject = subject;
            if (!html)
                prompt.message = message;
            // Without prompts, or when the user cancels, To stays empty and the reason set below
            // goes into the log.
            if (prompts && prompts->EnterName(prompt)) {
                to = prompt.address;
                subject = prompt.subject;
                if (!html)
                    message = prompt.message;
            }
            noAddress = "no address was typed in for it";
            break;
        }
        case 2:
            // For this kind the template's CC field holds the To address. Macros in it are
            // expanded, so the address can come from the order, and no copy goes to a CC address.
            to = RemoveSpaces(Expand(record.CC, order, false));
            bcc = RemoveSpaces(Expand(record.BCC, order, false));
            noAddress = "the template's fixed address is empty";
            break;
        case 3: {
            std::vector<CStringArray> rows;
            database.QueryRowsBound("SELECT sEmail FROM TCustomer WHERE sBuyerID = ? AND nType = ?",
                                    {supplier.str(), 2LL}, rows);
            CString text;
            if (rows.empty()) {
                text.Format("The supplier (%s) can't be found", (LPCTSTR)supplier);
                Box(text);
                // Leaves only the switch, not the mail: the confirmation below can still supply an
                // address, and this reason is logged if none is given.
                noAddress.Format("the supplier (%s) can't be found", (LPCTSTR)supplier);
                break;
            }
            if (rows.size() > 1) {
                text.Format("There are %ld suppliers called %s; the email goes to the last one.",
                            static_cast<long>(rows.size()), (LPCTSTR)supplier);
                Box(text);
            }
            to = rows.back().GetSize() > 0 ? rows.back()[0] : CString();
            if (to.IsEmpty()) {
                text.Format("An email address can't be found for %s", (LPCTSTR)supplier);
                Box(text);
                noAddress.Format("the supplier %s has no email address", (LPCTSTR)supplier);
                break;
            }
            cc = RemoveSpaces(Expand(record.CC, order, false));
            bcc = RemoveSpaces(Expand(record.BCC, order, false));
            break;
        }
        default:
            break;
        }

        // An HTML message opens in the outside editor for any Edit value but 0, a plain one only
        // for 2. Plain text with Edit 1 is changed in the confirmation prompt instead.
        if (prompts && ((record.Edit != 0 && html) || (record.Edit == 2 && !html)))
            EditInFile(*prompts, message, "_dwd", html ? ".html" : ".txt", "EmailEditorSend",
                       "Select program to edit email message");
        bool confirmSubject = false;
        if (subject.Left(8) == kEditMark) {
            // The mark is eight characters long and is cut off whether or not the subject is then
            // edited, so it does not go out with the mail.
            subject = subject.Mid(8);
            if (html) {
                if (prompts)
                    EditInFile(*prompts, subject, "_dsd", ".txt", "EmailSubjectEditorSend",
                               "Select program to edit email subject");
            } else
                confirmSubject = true;
        }

        bool send = true;
        // A silent run asks nothing. SendTo 1 is exempt from the general confirmation because its
        // prompt has already shown the order and subject, but an edit mark or Edit 1 still brings
        // this one up.
        if (!window.IsSilent() &&
            ((page.m_bConfirm && record.SendTo != 1) || confirmSubject || record.Edit == 1)) {
            OrderMailPrompt prompt;
            prompt.subjectEditable = true;
            prompt.withMessage = !html && record.Edit == 1;
            prompt.customer = order.Invoice.sName;
            prompt.order = order.SalesNum;
            prompt.subject = subject;
            prompt.address = to;
            if (prompt.withMessage)
                prompt.message = message;
            // A confirmation that is needed but cannot be shown, because no prompts are installed,
            // counts as refused.
            send = prompts && prompts->EnterName(prompt);
            if (send) {
                to = prompt.address;
                subject = prompt.subject;
                if (prompt.withMessage)
                    message = prompt.message;
            }
        }

        if (send && !to.IsEmpty()) {
            // Checked only when a mail is about to go, so orders left out cause no wait and none
            // follows the last mail.
            const int pause = page.GetPauseSeconds();
            if (pause > 0) {
                CString line;
                line.Format("Pausing sending emails for %ld seconds", static_cast<long>(pause));
                LogReport(line);
                if (window.HasWindowWork())
                    window.GetWindowSide()->SetStatusText(line);
                page.PauseSending();
                // The next pause is counted from here.
                page.m_nSentCount = 0;
            }
            CMailer mailer(window.SiteName(), -1, CString(), 0, CString(), CString(), CString(), CString(),
                           RegKeyOrderProcessing, -1, false);
            const int sent = mailer.Send(to, cc, subject, message, attachments, record.ZipReport, bcc);
            if (sent != CMailer::kSent) {
                LogLeftOut(order.SalesNum, mailer.GetFailureReason().IsEmpty()
                                               ? CString("the mail could not be sent")
                                               : "the mail could not be sent: " + mailer.GetFailureReason());
            } else {
                // Memo, flag and count change only after the mailer reports success, so a failed
                // mail leaves the order unflagged and a later run can try it again.
                CString condition;
                condition.Format(" [TOrder].[nOrderSeq] = %ld", orderSeq);
                CString line;
                if (record.AddToMemo && !record.AddToMemoText.IsEmpty()) {
                    const CString note = Expand(record.AddToMemoText, order, html);
                    AppendOrderMemoNote(orderSeq, note, database);
                    line.Format("'%s' added to order details", (LPCTSTR)note);
                    LogReport(line);
                    window.EndOrderUpdate(true, condition, &database, false, false, display);
                    window.NotifyOrdersChanged();
                }
                if (record.AddToMemo2) {
                    // Stores the message as it was sent, with macros filled in and the user's
                    // edits included.
                    AppendOrderMemoNote(orderSeq, "[[" + message + "]]", database);
                    line.Format("'%s' added to order details", (LPCTSTR)message);
                    LogReport(line);
                    window.EndOrderUpdate(true, condition, &database, false, false, nullptr);
                    window.NotifyOrdersChanged();
                }
                // A template that both tests and sets the flag mails an order once, across runs
                // too; the written keys cover only the window's document run.
                if (record.SetFlagWhenSent) {
                    CString sql;
                    sql.Format("UPDATE TOrder SET %s = true WHERE nOrderSeq = %ld", flagColumn, orderSeq);
                    database.Execute(sql);
                }
                ++page.m_nSentCount;
            }
        } else if (!send)
            LogLeftOut(order.SalesNum, "sending it was not confirmed");
        else
            LogLeftOut(order.SalesNum,
                       noAddress.IsEmpty() ? CString("there is no address to send it to") : noAddress);
        // Reached by mails that were sent, refused or declined, so none of them is tried again
        // under this key. The earlier returns for a flagged order, an unreadable one or a missing
        // copy leave no key.
        writtenKeys.insert(key.str());
    });
    // Stands outside the block so that the copy goes whatever became of the mail. It is needed
    // only until the mailer has returned.
    if (!copyPath.IsEmpty()) {
        std::error_code ignored;
        std::filesystem::remove(copyPath.str(), ignored);
    }
    return result;
}

// True with a path means that the copy was written. True with an empty path means that there is
// none to attach, as for a kind outside 0 to 3 or an empty template, and the caller stops trying.
// False comes from RunReported and makes the caller try again.
bool COrderMailer::MakeEmailAttachment(CWendleOrdersDlg& window, long orderSeq, const CString& salesNum,
                                       const CString& reportName, CString& path, int kind,
                                       const CString& lineFilter) {
    path.Empty();
    if (kind < 0 || kind > 3)
        return true;
    return RunReported(kEmailCustomersTitle, [&] {
        const COrderDocumentOptions& documents = window.GetDocumentOptions();
        // Kinds 0 to 2 take template and layout from the window's document options. Kind 3 has no
        // page: its template is the file named in reportName, and its layout keeps the defaults of
        // OrderMacroOptions.
        const CReportPageSettings* page = kind == 0   ? &documents.InvoiceOptions
                                          : kind == 1 ? &documents.PackingListOptions
                                          : kind == 2 ? &documents.PurchaseOrderOptions
                                                      : nullptr;
        CString text = ReadFileText(page ? ProgramFile(page->GetTemplatePath(GetDataFolder(&window, true)))
                                         : ProgramFile(reportName));
        if (text.IsEmpty())
            return;
        // Linked style sheets are put into the text because the attachment travels without them.
        InlineCssLinks(text);
        OrderSubstRecord record;
        // The invoice copy is read with an empty line filter; the other kinds follow the filter of
        // the mail.
        LoadRecord(window, orderSeq, record, kind == 0 ? CString() : lineFilter);
        OrderMacroOptions options;
        options.html = true;
        if (page) {
            options.printWidth = page->m_nPageWidth;
            options.printHeight = page->m_nHeaderHeight;
            options.messageHeight = page->m_nMessageHeight;
            options.inkSaver = page->m_bInkSaveMode;
            options.quantityHighlight = page->m_bHilightQty;
            options.highlightPattern = page->m_strHilightCode;
            // With the reprint option on, the invoice gives 1, the packing list 2 and the purchase
            // order 3; 0 means off.
            options.reprintKind = page->m_bUseReprint ? kind + 1 : 0;
        }
        options.countryMode = static_cast<int>(g_nIncludeCountryPrintName);
        options.addressBlockWidth = static_cast<int>(g_nAddressBlockWidth);
        options.euAddressForm = g_bEUFormatForAddresses;
        const CString html = FinishOrderMacroText(ExpandOrderMacros(ValueText(text), record, options), true);
        // Sales number "A/1" with kind 0 gives "A_1EC_INV.html" in the program folder. The name
        // depends only on number and kind, so making the copy again uses the same file.
        const CString copy = GetProgramPath(SafeFileNamePart(salesNum) + kCopyNames[kind]);
        if (WriteFileText(copy, html))
            path = copy;
    });
}

// The static mailer lives until the program ends, so the two registered pointers stay valid, and a
// second call registers the same object. One object serves both roles, so they share its page of
// templates.
void InstallOrderMail() {
    static COrderMailer mailer;
    SetOrderMailService(&mailer);
    SetOrderEmailSender(&mailer);
}
