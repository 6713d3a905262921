#pragma once
// A real site with order 4 (invoice customer Ann Buyer, delivery customer Dan Delivery, memo "Rang"),
// a local SMTP server (aiosmtpd) the e-mail setup sends through, and two customer templates:
// 0 notes nothing in the memo, 1 adds "Dispatch mail sent" once sent. The customer e-mail tests of
// the orders object and of the customer page both start here.
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"
#include "support/SmtpSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vqtest {

// A local SMTP server (aiosmtpd) that keeps each mail as mailFolder/<n>.eml, the e-mail setup
// sending through it, and two customer templates over programFolder's "Message.txt": 0 notes
// nothing in the memo, 1 adds "Dispatch mail sent" once sent. Only where aiosmtpd runs.
inline std::unique_ptr<LoopbackServer> StartCustomerMail(const std::string& mailFolder,
                                                         const std::string& programFolder) {
    vqtest::WriteWholeFile(programFolder + "/Message.txt", "Dear [%INV_CUST_NAME%],\r\nit is on its way.");
    std::filesystem::create_directories(mailFolder);
    vqtest::SmtpServerOptions options;
    options.mailFolder = mailFolder;
    options.commandLog = mailFolder + "/commands.log";
    std::unique_ptr<LoopbackServer> server = vqtest::StartSmtpServer(options);
    EXPECT_TRUE(StoreLocalSmtpSetup(server->Port()));

    CEmailCustomersPage page;
    page.m_nTemplates = 0;
    EmailTemplateRecord plain;
    plain.Name = "Dispatched";
    plain.Subject = "Order [%ORD_NUM%]";
    plain.MessageFile = (programFolder + "/Message.txt").c_str();
    page.AddTemplate(plain);
    EmailTemplateRecord noting = plain;
    noting.Name = "Dispatched, noted";
    noting.AddToMemo = true;
    noting.AddToMemoText = "Dispatch mail sent";
    page.AddTemplate(noting);
    page.m_bConfirm = FALSE;
    page.SaveTemplates();
    return server;
}

class CustomerMailSite : public SiteDatabaseTest {
protected:
    // After the site's own set-up, and only where aiosmtpd runs.
    void SeedCustomerMailSite() {
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sBuyerID, sAddress1, sCountry) "
             "VALUES (10, 0, 0, 'Ann Buyer', 'ann@example.com', 'ann1', '1 Road', 'United Kingdom')");
        Exec("INSERT INTO TCustomer (nCustSeq, nType, nState, sName, sEmail, sBuyerID, sAddress1, sCountry) "
             "VALUES (11, 1, 0, 'Dan Delivery', 'dan@example.com', 'dan1', '2 Road', 'United Kingdom')");
        Exec(
            "INSERT INTO TOrder (nOrderSeq, nInvoiceSeq, nDeliverySeq, nState, sSalesSource, sSalesNum, "
            "dGrandTotal, sCurrency, nOrderType, nInvoiceStatus, nPackingListStatus, nPurchaseOrderStatus, "
            "nPaymentStatus, nShippedStatus, bEmailSent, mNotes) VALUES (4, 10, 11, 0, '', 'S-4', 10, 'GBP', "
            "0, 0, 0, 0, 0, 0, 0, 'Rang')");
        Exec("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, sItemTitle, sItemID, sSKU, nQty, dPrice, "
             "dTax, "
             "dTotal, nShipped) VALUES (4, 40, 'Item', 'I1', 'P1', 1, 5, 0, 5, 1)");

        server = StartCustomerMail(Path("mail"), ProgramFolder());

        window = std::make_unique<CWendleOrdersDlg>();
        window->LoadSettings(0);
        window->SetSilent(true);
    }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CWendleOrdersDlg> window;
};

} // namespace vqtest
