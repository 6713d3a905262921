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

#include <filesystem>
#include <memory>

namespace vqtest {

class CustomerMailSite : public SiteDatabaseTest {
protected:
    // After the site's own set-up, and only where aiosmtpd runs.
    void SeedCustomerMailSite() {
        vqtest::WriteWholeFile(ProgramFolder() + "/Message.txt",
                               "Dear [%INV_CUST_NAME%],\r\nit is on its way.");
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

        std::filesystem::create_directories(Path("mail"));
        vqtest::SmtpServerOptions options;
        options.mailFolder = Path("mail");
        options.commandLog = Path("mail/commands.log");
        server = vqtest::StartSmtpServer(options);
        CEmailSetup setup(RegKeyOrderProcessing, "", false);
        setup.m_nEmailType = CEmailSetup::kSmtp;
        setup.m_strHost = "127.0.0.1";
        setup.m_nPort = static_cast<short>(server->Port());
        setup.m_strSenderName = "Quarrow Shop";
        setup.m_strReplyAddress = "shop@example.com";
        setup.m_bNeedUserName = FALSE;
        setup.m_nSmtpTimeout = 2;
        ASSERT_TRUE(setup.Save());

        // Template 0 writes nothing into the memo; template 1 adds a note once sent.
        CEmailCustomersPage page;
        page.m_nTemplates = 0;
        EmailTemplateRecord plain;
        plain.Name = "Dispatched";
        plain.Subject = "Order [%ORD_NUM%]";
        plain.MessageFile = (ProgramFolder() + "/Message.txt").c_str();
        page.AddTemplate(plain);
        EmailTemplateRecord noting = plain;
        noting.Name = "Dispatched, noted";
        noting.AddToMemo = true;
        noting.AddToMemoText = "Dispatch mail sent";
        page.AddTemplate(noting);
        page.m_bConfirm = FALSE;
        page.SaveTemplates();

        window = std::make_unique<CWendleOrdersDlg>();
        window->LoadSettings(0);
        window->SetSilent(true);
    }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<CWendleOrdersDlg> window;
};

} // namespace vqtest
