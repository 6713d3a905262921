// The services list is loaded by a fetch on the scheduler's thread while the file writer of another
// run looks names up: a reader sees a whole list with the site it was loaded for, never one being
// changed.
#include "Main/channels/EbayShippingServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

TEST(EbayShippingServicesTest, ReadersOnOtherThreadsSeeWholeListsWithTheirSite) {
    const CEbayShippingServices::List british = {{"Royal Mail 1st Class", "UK_RoyalMailFirstClassStandard"},
                                                 {"Courier 24 & Signed", "UK_OtherCourier24"},
                                                 {"Hermes Parcelshop", "Hermes"}};
    const CEbayShippingServices::List german = {{"DHL Paket", "DE_DHLPaket"}, {"Hermes Paket", "Hermes"}};
    CEbayShippingServices services;
    EXPECT_TRUE(services.Services()->empty());
    EXPECT_EQ(services.Site(), CEbayShippingServices::kNoSite);
    EXPECT_EQ(services.Describe("Hermes"), "Hermes") << "an unknown code stands for itself";

    std::atomic<bool> done{false};
    std::atomic<long> mismatches{0};
    std::atomic<long> reads{0};
    auto reader = [&] {
        while (!done) {
            const CEbayShippingServices::Loaded loaded = services.Get();
            const bool whole = (loaded.site == 3 && *loaded.services == british) ||
                               (loaded.site == 77 && *loaded.services == german) ||
                               (loaded.site == CEbayShippingServices::kNoSite && loaded.services->empty());
            const std::string name = services.Describe("Hermes");
            if (!whole || (name != "Hermes Parcelshop" && name != "Hermes Paket" && name != "Hermes"))
                ++mismatches;
            ++reads;
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    for (int i = 0; i < 2000; ++i) {
        if (i % 3 == 2)
            services.Clear();
        else
            services.Set(i % 2 ? british : german, i % 2 ? 3 : 77);
    }
    // Each reader had its turn while the lists changed.
    while (reads < 100)
        std::this_thread::yield();
    done = true;
    first.join();
    second.join();
    EXPECT_EQ(mismatches, 0);
    services.Set(british, 3);
    EXPECT_EQ(services.Describe("UK_OtherCourier24"), "Courier 24 & Signed");
}

} // namespace
