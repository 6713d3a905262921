/*
 * Fills the service slots of the lower layers in one pass, with install functions for most of them
 * and three objects kept here for the rest. It must run before code that uses those services.
 */
#include "Main/Ui/ProgramServices.h"

#include "Main/Ui/channels/ChannelOptionsWindows.h"
#include "Main/Ui/import/CustomerListImport.h"
#include "Main/Ui/import/ImportProductsDlg.h"
#include "Main/Ui/import/OrderImportWindowInstall.h"
#include "Main/Ui/mail/OrderMailWindows.h"
#include "Main/channels/InstallChannels.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/import/NativeOrderCopy.h"
#include "Main/import/NativeOrderEntry.h"
#include "Main/import/NativeRefunds.h"
#include "Main/mail/EmailCustomers.h"
#include "Main/mail/RemoteProcessService.h"
#include "Main/mail/TrackOptions.h"
#include "Main/orders/OrderServices.h"
#include "email/lib/MailerSendService.h"

void InstallProgramServices() {
    InstallChannels();
    InstallChannelOptionsWindows();
    InstallOrderEntry();
    InstallOrderRefunds();
    InstallOrderCopy();
    InstallCustomerListServices();
    InstallProductImportWindow();
    InstallOrderImportWindow();
    InstallOrderDocumentEngine();
    InstallOrderMail();
    InstallOrderMailWindows();
    // This object and the two below are static because only their addresses are handed over: they
    // must outlive this function. A second call hands over the same objects again.
    static CMailerSendService mailSender;
    CMailSendService::Install(&mailSender);
    static CRemoteProcessService marketplace;
    SetOrderMarketplaceService(&marketplace);
    static CTrackOptions tracking;
    SetOrderTrackingService(&tracking);
}
