#pragma once
// What the shipped marking needs of the eBay Trading API client. The client lives with the channel
// importers, above this library: the program installs a factory that makes one per eBay line.
#include "Platform/Afx/String.h"

#include <functional>
#include <memory>

class CEbayShippingClient {
public:
    // Send results of one line.
    static constexpr int kMarked = 0;
    static constexpr int kNoReply = 45;
    static constexpr int kErrorReply = 46;

    virtual ~CEbayShippingClient() = default;
    // Completes the sale of one item as shipped, with feedback for the buyer when the comment is
    // not empty. The client logs its own progress and the reasons of a failure.
    virtual int CompleteSale(const CString& itemId, const CString& transactionId, const CString& courier,
                             const CString& trackingId, const CString& comment, const CString& buyerId) = 0;
};

// Makes a client from the settings record of an eBay import connection.
using EbayShippingClientFactory =
    std::function<std::unique_ptr<CEbayShippingClient>(const CString& connection)>;

// Installed for the whole process; an empty factory uninstalls.
void SetEbayShippingClientFactory(EbayShippingClientFactory factory);
// A client for the connection; null when no channel is installed.
std::unique_ptr<CEbayShippingClient> MakeEbayShippingClient(const CString& connection);
