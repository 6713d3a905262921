#pragma once
// E-mailing the customers of orders with a customer e-mail template: the orders object's e-mail
// command runs the document engine's e-mail mode, and the engine hands each order (or order and
// supplier) back here. The templates are loaded afresh for every run.
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/OrderServices.h"
#include "Platform/Afx/String.h"

#include <memory>

class CDBAccess;
class CWendleOrdersDlg;

// One e-mail as a person confirms or completes it.
struct OrderMailPrompt {
    bool subjectEditable = true;
    bool withMessage = false;
    CString customer;
    CString order;
    CString address;
    CString subject;
    CString message;
};

// What a person is asked while customers are e-mailed; the program's windows implement it. Without
// one (an unattended run) every question ends without OK, so nothing is edited or typed in.
class COrderMailPrompts {
public:
    virtual ~COrderMailPrompts() = default;
    // The address window; true after OK, with the fields read back.
    virtual bool EnterName(OrderMailPrompt& prompt) = 0;
    // Opens the file in a program the user chooses and waits for it; true when the chooser ended
    // with OK.
    virtual bool EditFile(const CString& path, const CString& programName, const CString& question) = 0;
};

// Installed for the whole process; null uninstalls. The caller keeps the object alive.
void SetOrderMailPrompts(COrderMailPrompts* prompts);

class COrderMailer : public COrderMailService, public COrderEmailSender {
public:
    // The e-mail command: template `templateIndex` (-1: the window's chosen one) to the customers
    // of the orders (empty: the window's ticked or stored orders).
    void EmailOrders(CWendleOrdersDlg& window, const CString& orderIds, int templateIndex) override;
    CStringArray TemplateNames() override;
    bool TemplateNotesMemo(int templateIndex) override;
    bool EmailOrder(CWendleOrdersDlg& window, long orderSeq, const CString& lineFilter, int templateNumber,
                    long flags, CDBAccess& database) override;
    bool SendsToSupplier(CWendleOrdersDlg& window, int templateNumber) override;

    // One e-mail. False only when the attachment copy could not be made; the engine then stops.
    bool EmailOrder(CWendleOrdersDlg& window, long orderSeq, const EmailTemplateRecord& record,
                    const CString& lineFilter, bool toDelivery, CDBAccess* database, CDBAccess* display);
    // The order's invoice (kind 0), packing list (1), purchase order (2) or the user's report (3)
    // filled for the order as an HTML file in the program folder; `path` is left empty when the
    // document has no template text.
    bool MakeEmailAttachment(CWendleOrdersDlg& window, long orderSeq, const CString& salesNum,
                             const CString& reportName, CString& path, int kind, const CString& lineFilter);

    // The templates of the current run, loaded on first use.
    CEmailCustomersPage& Page();

private:
    std::unique_ptr<CEmailCustomersPage> m_page;
};

// The sales number as a part of a file name: every character that could leave the folder or is
// not allowed in a name becomes "_".
CString SafeFileNamePart(const CString& text);

// Installs one mailer for the process behind both services. The programs call it at start.
void InstallOrderMail();
