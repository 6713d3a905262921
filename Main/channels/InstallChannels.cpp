/*
 * Registers a maker for each channel's order importer under its order type, then the eBay clients
 * and the maker of the Amazon reports client. Nothing is imported or connected here: the makers
 * build their objects when they are called, each call giving a new one that the caller owns.
 */
#include "Main/channels/InstallChannels.h"

#include "Main/channels/AmazonMPImport.h"
#include "Main/channels/AmazonMWSReportsClient.h"
#include "Main/channels/AmazonSCImport.h"
#include "Main/channels/EBidImport.h"
#include "Main/channels/EbayImport.h"
#include "Main/channels/EdirectoryImport.h"
#include "Main/channels/InstallEbayClients.h"
#include "Main/channels/InterspireImport.h"
#include "Main/channels/OsCommerceImport.h"
#include "Main/channels/RomanCartImport.h"
#include "Main/channels/PlayTradeImport.h"
#include "Main/channels/XCartImport.h"
#include "Main/import/OrderImporters.h"

#include <memory>

namespace {

// Importer must have a static kOrderType and a constructor taking OrderImporterValues. The lambda
// captures nothing, so it depends on no object that could go away.
template <class Importer> void Install() {
    SetOrderImporterMaker(Importer::kOrderType,
                          [](const OrderImporterValues& values) -> std::unique_ptr<COrderImport> {
                              return std::make_unique<Importer>(values);
                          });
}

} // namespace

void InstallChannels() {
    Install<CEBidImport>();
    Install<COsCommerceImport>();
    Install<CEdirectoryImport>();
    Install<CEbayImport>();
    Install<CAmazonMPImport>();
    Install<CAmazonSCImport>();
    Install<CRomanCartImport>();
    Install<CPlayTradeImport>();
    Install<CInterspireImport>();
    Install<CXCartImport>();
    InstallEbayClients();
    SetAmazonReportsClientMaker(
        [](const AmazonMWSSettings& settings, bool verbose) -> std::unique_ptr<CAmazonReportsClient> {
            return std::make_unique<CAmazonMWSReportsClient>(MwsSettingsOf(settings), verbose);
        });
}
