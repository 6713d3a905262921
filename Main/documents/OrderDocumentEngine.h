#pragma once
// The order document engine: it selects the orders of a run, writes one invoice, packing list or
// purchase order per order into the run's batch print file (label templates put several orders on
// one sheet), prints or opens the file as whole print jobs and stamps the printed orders. Reports
// (modes 8-10) go to COrderReport row by row. The orders object reaches it through
// COrderDocumentService once InstallOrderDocumentEngine has run.
#include "Main/orders/OrderServices.h"
#include "Platform/Afx/String.h"

class CDBAccess;
class CWendleOrdersDlg;

// Document kinds as PrintOrderDocument takes them.
enum : int {
    DocumentKindInvoice = 2,
    DocumentKindPackingList = 3,
    DocumentKindPurchaseOrder = 10,
};

// One e-mail per order (mode 7); the customer-mail library implements it.
class COrderEmailSender {
public:
    virtual ~COrderEmailSender() = default;
    // Mails the order with the template; the line filter limits the order's lines. False stops the
    // run after this order. The sender keeps its own keys in the window's written keys so that an
    // order (and supplier) is mailed once per run.
    virtual bool EmailOrder(CWendleOrdersDlg& window, long orderSeq, const CString& lineFilter,
                            int templateNumber, long flags, CDBAccess& database) = 0;
    // Whether the template mails the supplier of the goods: the run then mails each order once per
    // supplier.
    virtual bool SendsToSupplier(CWendleOrdersDlg& /*window*/, int /*templateNumber*/) { return false; }
};

// Installed for the whole process; null uninstalls. The caller keeps the object alive.
void SetOrderEmailSender(COrderEmailSender* sender);
COrderEmailSender* GetOrderEmailSender();

class COrderDocumentEngine : public COrderDocumentService {
public:
    // Modes: 1 print, 2 open (preview), 7 e-mail, 8 picking list, 9 sales, 10 profit; any other
    // mode does nothing. For mode 7 `emailTemplate` is the template number (-1: the window's).
    void ProcessDocuments(CWendleOrdersDlg& window, int mode, const CString& condition,
                          const CString& orderIds, long emailTemplate) override;
    void LoadMacros(CWendleOrdersDlg& window) override;

    // One order's document, written once per order key and supplier in a run; in mode 1 the order
    // is stamped printed. True when a stamp succeeded.
    bool PrintOrderDocument(CWendleOrdersDlg& window, int mode, const CString& orderKey,
                            const CString& orderCondition, const CString& documentName,
                            const CString& templatePath, CString& batchFile, CDBAccess& database, int kind,
                            const CString& lineFilter, const CString& printer, const CString& supplier,
                            int printMode);

    // Fills the template for the order and appends it to the batch file; prints (mode 1) or opens
    // (mode 2) the file when a print job is complete and moves on to a follow-on file. False when
    // the template is missing or empty, or the mode is neither 1 nor 2.
    bool WriteOrderDocument(CWendleOrdersDlg& window, int mode, const CString& documentName,
                            const CString& templatePath, const CString& orderKey, CString& batchFile,
                            CDBAccess& database, const CString& lineFilter, const CString& printer,
                            int printMode);

    // Blanks the unfilled positions of a label sheet in progress and appends it to the batch file.
    void CompleteLabelSheet(CWendleOrdersDlg& window, const CString& batchFile);
};

// Installs one engine for the process behind COrderDocumentService. The programs call it at start.
void InstallOrderDocumentEngine();
