/*
 * Exchanges SOAP messages with eBay's Trading API and turns the replies into order records,
 * service names and result codes. Each call takes the same path: a Build method wraps its body in
 * the common envelope, PostAndLog sends it, and the elements needed are picked out of the reply
 * text. The requests are built from m_account, so SetAccount has to come first. GetOrders gathers
 * the pages in m_orders and filters them only after the last one; after a result other than
 * kSucceeded the list may therefore hold unfiltered orders.
 */
#include "Main/channels/EbayTradingApi.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/EbayXmlText.h"
#include "Main/import/EbaySettingsRecord.h"
#include "Main/import/MarketplaceClients.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <unistd.h>

namespace {

void Log(const std::string& text) {
    g_Log.AddLine(CString(text));
}

// The format must hold exactly one %s, since the value is passed to it as a C string.
std::string Formatted(const char* format, const std::string& value) {
    CString line;
    line.Format(format, value.c_str());
    return line.str();
}

long MarketplaceSetting(const char* name, long byDefault) {
    return CRegistryKey().ReadLong(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, name, byDefault);
}

// eBay hands out an order again when it changes while the pages are fetched, on the next page or
// twice in one reply; a line moved into a combined order comes back under the new order. Each
// order and each line is kept once, as its last copy gives it, in the place of that copy.
void KeepLatestCopies(std::vector<EbayOrderRecord>& orders) {
    // Both sets span the whole retrieval, so a line is recognised even when it comes back under a
    // different order.
    std::set<std::string> orderIds, lineIds;
    long orderRepeats = 0, lineRepeats = 0;
    std::vector<EbayOrderRecord> kept;
    // Walking from the back makes the first copy met the latest one. With A(l1), B(l2), C(l1, l2),
    // order C claims both lines, and A and B are dropped as empty.
    for (auto order = orders.rbegin(); order != orders.rend(); ++order) {
        // An order without an id cannot be matched to another, so it is never taken for a repeat.
        // The lines of a repeated order are skipped with it and do not add to lineRepeats.
        if (!order->OrderID.empty() && !orderIds.insert(order->OrderID).second) {
            ++orderRepeats;
            continue;
        }
        // Noted before the lines are moved out: an order that arrived without lines must stay
        // here, so that LeaveOutOrdersWithoutLines can name it in the log.
        const bool hadLines = !order->Transactions.empty();
        std::vector<EbayTransactionRecord> lines;
        for (auto line = order->Transactions.rbegin(); line != order->Transactions.rend(); ++line) {
            const std::string key = EbayLineKey(*line);
            // A line without a key is kept for the same reason; LeaveOutOrdersWithoutLines rejects
            // its order later.
            if (!key.empty() && !lineIds.insert(key).second) {
                ++lineRepeats;
                continue;
            }
            lines.push_back(std::move(*line));
        }
        // Every line of it is in a later order.
        if (hadLines && lines.empty())
            continue;
        // The lines were collected back to front, so reading them in reverse restores eBay's
        // order. The same is done for the orders below.
        order->Transactions.assign(std::make_move_iterator(lines.rbegin()),
                                   std::make_move_iterator(lines.rend()));
        kept.push_back(std::move(*order));
    }
    orders.assign(std::make_move_iterator(kept.rbegin()), std::make_move_iterator(kept.rend()));
    if (orderRepeats == 0 && lineRepeats == 0)
        return;
    CString line;
    line.Format(
        "Ebay: %ld repeated orders and %ld repeated order lines left out, the latest copy of each kept",
        orderRepeats, lineRepeats);
    Log(line.str());
}

// A cancelled order is not one to ship; one stored by an earlier run stays as it is.
void LeaveOutCancelledOrders(std::vector<EbayOrderRecord>& orders) {
    // The status is compared exactly, so an order with an empty or unfamiliar status stays in the
    // list.
    std::erase_if(orders, [](const EbayOrderRecord& order) {
        if (order.OrderStatus != "Cancelled" && order.OrderStatus != "CancelPending")
            return false;
        CString line;
        line.Format("Ebay: Order %s is %s and is not imported", order.OrderID.c_str(),
                    order.OrderStatus.c_str());
        Log(line.str());
        return true;
    });
}

// Orders the import cannot store whole are named and left out: one without lines would be stored
// with its total and nothing to ship, and a line without an item number cannot be read back.
constexpr long kLeftOutOrdersNamed = 100;

// Counts each order it removes but names only the first kLeftOutOrdersNamed. With 130 such orders,
// 100 get a line of their own and the closing line reports 30 more, 130 in all.
void LeaveOutOrdersWithoutLines(std::vector<EbayOrderRecord>& orders) {
    long leftOut = 0;
    std::erase_if(orders, [&](const EbayOrderRecord& order) {
        const char* why = nullptr;
        if (order.Transactions.empty())
            why = "came without order lines";
        else if (std::any_of(order.Transactions.begin(), order.Transactions.end(),
                             [](const EbayTransactionRecord& line) { return EbayLineKey(line).empty(); }))
            why = "has an order line without an item number";
        if (!why)
            return false;
        // A reply of many such orders must not become a log of them.
        if (++leftOut <= kLeftOutOrdersNamed) {
            CString line;
            line.Format("Ebay: Order %s %s in eBay's reply and is not imported",
                        order.OrderID.empty() ? "without an order id" : order.OrderID.c_str(), why);
            Log(line.str());
        }
        return true;
    });
    if (leftOut > kLeftOutOrdersNamed) {
        CString line;
        line.Format("Ebay: %ld more orders were not imported for the same reasons (%ld in all)",
                    leftOut - kLeftOutOrdersNamed, leftOut);
        Log(line.str());
    }
}

} // namespace

CEbayTradingApi::CEbayTradingApi(bool verbose) : CEbayHttpClient(verbose) {}

CEbayTradingApi::~CEbayTradingApi() = default;

// The base client gets its own host and credentials here. Writing to m_account directly would
// change the requests built from it but leave the base client with the former values.
void CEbayTradingApi::SetAccount(const EbayAccount& account) {
    m_account = account;
    SetApiHost(account.Host);
    SetSecrets({account.AuthToken, account.AppId, account.DevId, account.CertId});
}

// Puts the body in as it stands, so the caller must already have escaped the values in it. Only
// the token and the keys are escaped here.
std::string CEbayTradingApi::BuildSoapEnvelope(const std::string& body, const std::string& token) const {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:ns1=\"urn:ebay:apis:eBLBaseComponents\">\n"
                       "<SOAP-ENV:Header>\n"
                       "<ns1:RequesterCredentials>\n";
    // An empty token leaves the element out altogether, which the account link's calls rely on, as
    // they are made before there is a token.
    if (!token.empty())
        text += "<ns1:eBayAuthToken>" + EscapeXmlText(token) + "</ns1:eBayAuthToken>\n";
    text += "<ns1:Credentials>\n";
    text += "<ns1:AppId>" + EscapeXmlText(m_account.AppId) + "</ns1:AppId>\n";
    text += "<ns1:DevId>" + EscapeXmlText(m_account.DevId) + "</ns1:DevId>\n";
    text += "<ns1:AuthCert>" + EscapeXmlText(m_account.CertId) + "</ns1:AuthCert>\n";
    text += "</ns1:Credentials>\n"
            "</ns1:RequesterCredentials>\n"
            "</SOAP-ENV:Header>\n"
            "<SOAP-ENV:Body>";
    text += body;
    text += "</SOAP-ENV:Body>\n"
            "</SOAP-ENV:Envelope>";
    return text;
}

std::string CEbayTradingApi::RequestPath(const std::string& callName) const {
    CString path;
    // The arguments must match the placeholders of kRequestPathFormat in order and type: text, an
    // int, then two texts.
    path.Format(kRequestPathFormat, callName.c_str(), m_account.SiteId, m_account.AppId.c_str(),
                m_account.Version.c_str());
    return path.str();
}

namespace {

// Escapes the value only; the element name goes in raw and must be a plain XML name.
std::string Line(const std::string& element, const std::string& value) {
    return "<ns1:" + element + ">" + EscapeXmlText(value) + "</ns1:" + element + ">\n";
}

} // namespace

// Pages count from 1 and hold up to 100 entries, so page 3 asks for entries 201 to 300 of the
// range.
std::string CEbayTradingApi::BuildGetOrdersRequest(int page) const {
    std::string body = "<ns1:GetOrdersRequest>\n"
                       "<ns1:DetailLevel>ReturnAll</ns1:DetailLevel>\n";
    body += Line("ErrorLanguage", m_account.ErrorLanguage);
    body += Line("Version", m_account.Version);
    // Both ends of the range come from the account and not from the clock, so every page of a
    // retrieval asks for the same range and the page numbers keep their meaning.
    body += Line("CreateTimeFrom", FormatEbayTime(m_account.CreateTimeFrom));
    body += Line("CreateTimeTo", FormatEbayTime(m_account.CreateTimeTo));
    body += "<ns1:OrderRole>Seller</ns1:OrderRole>\n";
    body += Line("OrderStatus", OrderStatusCodeName(m_account.OrderStatusCode));
    body += "<ns1:Pagination>\n"
            "<ns1:EntriesPerPage>100</ns1:EntriesPerPage>\n";
    body += Line("PageNumber", std::to_string(page));
    body += "</ns1:Pagination>\n"
            "</ns1:GetOrdersRequest>\n";
    return BuildSoapEnvelope(body, m_account.AuthToken);
}

std::string CEbayTradingApi::BuildGeteBayDetailsRequest() const {
    std::string body = "<ns1:GeteBayDetailsRequest>\n"
                       "<ns1:DetailLevel>ReturnAll</ns1:DetailLevel>\n";
    body += Line("ErrorLanguage", m_account.ErrorLanguage);
    body += Line("Version", m_account.Version);
    body += "<ns1:DetailName>ShippingCarrierDetails</ns1:DetailName>\n"
            "<ns1:DetailName>ShippingServiceDetails</ns1:DetailName>\n"
            "</ns1:GeteBayDetailsRequest>\n";
    return BuildSoapEnvelope(body, m_account.AuthToken);
}

// The item and transaction ids together name the order line being completed. The target user is
// sent only along with a comment; without one, the argument has no effect.
std::string CEbayTradingApi::BuildCompleteSaleRequest(const std::string& item, const std::string& transaction,
                                                      const std::string& carrier, const std::string& tracking,
                                                      const std::string& comment,
                                                      const std::string& target) const {
    std::string body = "<ns1:CompleteSaleRequest>\n";
    body += Line("ErrorLanguage", m_account.ErrorLanguage);
    body += Line("Version", m_account.Version);
    body += Line("ItemID", item);
    body += Line("TransactionID", transaction);
    body += "<ns1:Shipment>\n<ns1:ShipmentTrackingDetails>\n";
    body += Line("ShippingCarrierUsed", carrier);
    body += Line("ShipmentTrackingNumber", tracking);
    body += "</ns1:ShipmentTrackingDetails>\n</ns1:Shipment>\n";
    body += "<ns1:Shipped>true</ns1:Shipped>\n";
    // Feedback is optional: with an empty comment the whole block is left out and the sale is only
    // marked as shipped.
    if (!comment.empty()) {
        body += "<ns1:FeedbackInfo>\n";
        body += Line("CommentText", comment);
        body += "<ns1:CommentType>Positive</ns1:CommentType>\n";
        body += Line("TargetUser", target);
        body += "</ns1:FeedbackInfo>\n";
    }
    body += "</ns1:CompleteSaleRequest>\n";
    return BuildSoapEnvelope(body, m_account.AuthToken);
}

namespace {

// The account link's two calls: no namespace prefix, fixed language and version, and no user
// token in their envelope.
std::string AccountLinkBody(const std::string& call, const std::string& element, const std::string& value) {
    // The default namespace on the request element covers its unprefixed children; without it they
    // would belong to no namespace, as the envelope binds eBay's only to the ns1 prefix.
    return "<" + call +
           "Request xmlns=\"urn:ebay:apis:eBLBaseComponents\">\n"
           "<ErrorLanguage>en_US</ErrorLanguage>\n"
           "<Version>849</Version>\n"
           "<" +
           element + ">" + EscapeXmlText(value) + "</" + element +
           ">\n"
           "</" +
           call + "Request>\n";
}

} // namespace

// The empty token drops only the user's part of the header; the application's keys are still sent,
// so SetAccount is needed here too.
std::string CEbayTradingApi::BuildGetSessionIDRequest(const std::string& ruName) const {
    return BuildSoapEnvelope(AccountLinkBody("GetSessionID", "RuName", ruName), std::string());
}

std::string CEbayTradingApi::BuildFetchTokenRequest(const std::string& sessionId) const {
    return BuildSoapEnvelope(AccountLinkBody("FetchToken", "SessionID", sessionId), std::string());
}

// Looks the code up in the enumeration text of the class, where the account's default of 10 stands
// for all orders.
std::string CEbayTradingApi::OrderStatusCodeName(int code) {
    return EnumNameFromCode(kOrderStatusEnumeration, code);
}

// Returns kNoReply when a page could not be fetched or read in time, and kRefused when eBay
// reports anything but success or the page limit is passed. One failed page fails the whole
// retrieval, so a partial list is never reported as a success.
int CEbayTradingApi::GetOrders(bool log) {
    LoadShippingServices(log);
    if (log) {
        // Clears what an earlier run left behind. When a file does not exist, remove merely fails,
        // and its result is ignored.
        std::remove(GetProgramPath("EbaySent.xml").GetString());
        std::remove(GetProgramPath("EbayReceived.xml").GetString());
    }
    const long pageLimit = MarketplaceSetting("EbayPageLimit", 100);
    const bool useSupportFile = MarketplaceSetting("EbayUseReceivedSupport", 0) == 1;
    const CString supportPath = GetProgramPath("EbayReceivedSupport.xml");
    int page = 1;
    bool finished = false;
    m_nOrdersHeld = 0;
    std::string counted;
    while (!finished) {
        // Stops a retrieval that never reports its end. With the default limit of 100, page 100 is
        // still fetched and page 101 is not, which allows for up to 10,000 entries.
        if (page > pageLimit) {
            CString line;
            line.Format("Ebay: eBay still had more orders after %ld pages; no orders are imported.",
                        pageLimit);
            Log(line.str());
            return kRefused;
        }
        CString line;
        line.Format("Ebay: Getting page %ld of orders", static_cast<long>(page));
        Log(line.str());
        const std::string request = BuildGetOrdersRequest(page);
        ++page;
        std::string reply;
        // The time limit of a call covers reading its reply too.
        const auto deadline = afx::SteadyNow() + std::chrono::milliseconds(TransportSettings().totalLimitMs);
        // The deadline was taken before this call, so a slow transfer leaves less time for reading
        // the orders.
        if (!PostAndLog(request, reply, kSoapActionHeader, RequestPath("GetOrders"), log))
            return kNoReply;
        bool lastPage = false;
        // The request has still been sent and must have been answered; only then does the saved
        // file take the reply's place. It counts as the last page, as it would otherwise be read
        // again for each further page.
        if (useSupportFile && WaitForFile(supportPath, 1, 0)) {
            Log("Ebay: Using the saved reply EbayReceivedSupport.xml in place of eBay's");
            reply = ReadFileText(supportPath).str();
            lastPage = true;
        }
        if (ReadElement(reply, "Ack") != "Success") {
            Log("Ebay: Failed to get order details");
            LogEbayErrors(reply);
            return kRefused;
        }
        if (!ReadOrdersOfReply(reply, deadline))
            return kNoReply;
        // Only an explicit "false" ends the loop. A reply without the element leads to another
        // request, until the page limit stops it.
        finished = lastPage || ReadElement(reply, "HasMoreOrders") == "false";
        // The count covers every page of the range; the last reply's is the latest.
        std::string total = DecodeXmlEntities(ReadElement(reply, "TotalNumberOfEntries"));
        // A page without a total leaves the count of an earlier page standing.
        if (!total.empty())
            counted = std::move(total);
    }
    // eBay has been seen to count orders a reply does not hold: they would be missing unseen.
    if (!counted.empty() && std::atol(counted.c_str()) > m_nOrdersHeld) {
        // The held count includes repeated and cut-short orders, so it is compared before anything
        // is filtered. A count of 250 against 248 held logs both numbers, and the import goes on
        // with what came.
        CString line;
        line.Format("Ebay: eBay counted %ld orders but its replies held %ld; the others are not imported",
                    std::atol(counted.c_str()), m_nOrdersHeld);
        Log(line.str());
    }
    // Repeats go first: if an order came as active and later as cancelled, only the cancelled copy
    // is left for the next step to remove. Filtering by status first would let the outdated active
    // copy through.
    KeepLatestCopies(m_orders);
    LeaveOutCancelledOrders(m_orders);
    LeaveOutOrdersWithoutLines(m_orders);
    return kSucceeded;
}

void CEbayTradingApi::LogEbayErrors(const std::string& reply) {
    // eBay's own words and code for each of its errors, so the user learns what to put right (an
    // expired token, a wrong site).
    size_t at = 0;
    std::string error;
    // The loop ends at the first result other than Found, so an entry cut short at the end of the
    // reply gets no line.
    while (NextElement(reply, at, "Errors", error) == ElementRead::Found) {
        std::string message = DecodeXmlEntities(ReadElement(error, "ShortMessage"));
        const std::string more = DecodeXmlEntities(ReadElement(error, "LongMessage"));
        // The long message is added only when it says something new. "Bad token" and "The token
        // has expired." give "Bad token The token has expired.", while two equal texts are logged
        // once.
        if (!more.empty() && more != message)
            message += message.empty() ? more : " " + more;
        const std::string code = DecodeXmlEntities(ReadElement(error, "ErrorCode"));
        if (message.empty() && code.empty())
            continue;
        CString line;
        line.Format("Ebay: %s (%s)", message.c_str(), code.empty() ? "no code" : code.c_str());
        Log(line.str());
    }
}

// Adds to m_orders and the counters without clearing them, so successive pages build up one list.
// On false, the orders read before the deadline stay in the list.
bool CEbayTradingApi::ReadOrdersOfReply(const std::string& reply,
                                        std::chrono::steady_clock::time_point deadline) {
    // Room for the orders first: a record is large, and moving them all at each growth of the list
    // costs more than reading them. An order of eBay's takes far more than 200 bytes, so a reply of
    // bare start tags reserves no more than its whole orders could need.
    size_t orders = 0;
    // This first pass only counts start tags and parses nothing; the count is an estimate for the
    // reservation.
    for (size_t at = FindStartTag(reply, "<Order", 0, false); at != std::string::npos;
         at = FindStartTag(reply, "<Order", at + 1, false))
        ++orders;
    // A reply of 100,000 bytes reserves room for 500 further orders at most, however many tags it
    // holds.
    m_orders.reserve(m_orders.size() + std::min(orders, reply.size() / 200));
    size_t at = 0;
    std::string order;
    for (long read = 1;; ++read) {
        // The position moves on with each element found, which keeps the reading to one pass over
        // the reply.
        const ElementRead found = NextElement(reply, at, "Order", order);
        if (found == ElementRead::None)
            return true;
        // A cut-short order counts as held even when nothing of it could be read, whereas an empty
        // element does not count. GetOrders compares this number with eBay's own total.
        if (found == ElementRead::CutShort || !order.empty())
            ++m_nOrdersHeld;
        if (found == ElementRead::CutShort) {
            ++m_nOrdersCutShort;
            std::string id = DecodeXmlEntities(ReadElement(order, "OrderID"));
            CString line;
            line.Format("Ebay: The order %s in eBay's reply is cut short; it is left out",
                        id.empty() ? "without an order id" : id.c_str());
            Log(line.str());
            continue;
        }
        // An empty element is no order.
        if (order.empty())
            continue;
        // The clock is read only at every 1000th element to keep the check cheap, so a reply of
        // fewer than 1000 orders is never stopped here.
        if (read % 1000 == 0 && afx::SteadyNow() > deadline) {
            CString line;
            line.Format("Ebay: eBay's reply was not read within %ld seconds",
                        TransportSettings().totalLimitMs / 1000);
            Log(line.str());
            return false;
        }
        // Moving the text avoids a copy of it for each order; the next NextElement call fills the
        // string afresh.
        m_orders.push_back(ParseOrderElement(std::move(order)));
    }
}

// Makes sure that a list is in place for the account's site, from eBay or from the built-in
// defaults. It returns nothing, as a failure here does not stop GetOrders, which calls it first.
void CEbayTradingApi::LoadShippingServices(bool log) {
    auto logService = [this](const EbayShippingService& service) {
        if (!Verbose())
            return;
        CString line;
        line.Format("Ebay: %s [%s]", service.Description.c_str(), service.ShippingService.c_str());
        Log(line.str());
    };
    Log("Ebay: Checking for shipping types available");
    // List and site are taken in one call, so they belong together; separate calls to Services and
    // Site could straddle a Set by another thread.
    const CEbayShippingServices::Loaded loaded = g_EbayShippingServices.Get();
    if (!loaded.services->empty() && loaded.site == m_account.SiteId)
        return;
    // Built apart and put in place whole: a reader on another thread sees the old list or the new.
    CEbayShippingServices::List services;
    // Starts as the former site and changes only once eBay has answered.
    int site = loaded.site;
    Log("Ebay: Getting latest shipping types");
    {
        CLogIndentScope indent;
        std::string reply;
        if (PostAndLog(BuildGeteBayDetailsRequest(), reply, kSoapActionHeader, RequestPath("GeteBayDetails"),
                       log)) {
            if (ReadElement(reply, "Ack") == "Success") {
                long count = 0;
                size_t at = 0;
                std::string details;
                // An empty element ends the loop as well, so any entries after it are not read.
                while (NextElement(reply, at, "ShippingServiceDetails", details) == ElementRead::Found &&
                       !details.empty()) {
                    EbayShippingService service;
                    service.Description = DecodeXmlEntities(ReadElement(details, "Description"));
                    service.ShippingService = DecodeXmlEntities(ReadElement(details, "ShippingService"));
                    logService(service);
                    services.push_back(std::move(service));
                    ++count;
                }
                CString line;
                line.Format("Ebay: %ld Shipping types found", count);
                Log("Ebay: ");
                Log(line.str());
                Log("Ebay: ");
            } else {
                Log("Ebay: Failed to get shipping details");
            }
            // Set for a refused call too, so the defaults then serve this site and later
            // retrievals do not ask again. Without a reply the former site is kept: starting from
            // kNoSite it stays 999, matches no account of another number, and the next retrieval
            // tries again.
            site = m_account.SiteId;
        }
    }
    // Covers a failed call, a refusal and a reply without any services, so the list stored below
    // is not empty.
    if (services.empty()) {
        for (const EbayShippingService& service : DefaultEbayShippingServices()) {
            logService(service);
            services.push_back(service);
        }
    }
    g_EbayShippingServices.Set(std::move(services), site);
}

// Returns kSucceeded, kNoReply or kRefused. The refusal's reason goes only to the log, so the
// caller cannot tell one refusal from another.
int CEbayTradingApi::CompleteSale(const std::string& item, const std::string& transaction,
                                  const std::string& carrier, const std::string& tracking,
                                  const std::string& comment, const std::string& target) {
    CString line;
    line.Format("Ebay: Updating Ebay Shipping for Item %s with Transaction %s", item.c_str(),
                transaction.c_str());
    Log(line.str());
    if (!comment.empty())
        Log(Formatted("Ebay: Using a positive comment of %s", comment));
    std::string reply;
    // Traffic logging follows m_bLogTraffic here, while GetOrders takes it as an argument from its
    // caller.
    if (!PostAndLog(BuildCompleteSaleRequest(item, transaction, carrier, tracking, comment, target), reply,
                    kSoapActionHeader, RequestPath("CompleteSale"), m_bLogTraffic))
        return kNoReply;
    if (ReadElement(reply, "Ack") == "Success")
        return kSucceeded;
    // Takes a single Errors element and logs its parts on separate lines, unlike LogEbayErrors,
    // which goes through all entries.
    std::string errors = ReadElement(reply, "Errors");
    const std::string shortMessage = DecodeXmlEntities(ReadElement(errors, "ShortMessage"));
    const std::string longMessage = DecodeXmlEntities(ReadElement(errors, "LongMessage"));
    const std::string code = DecodeXmlEntities(ReadElement(errors, "ErrorCode"));
    Log(Formatted("Ebay: %s\n", shortMessage));
    Log(Formatted("Ebay: %s\n", longMessage));
    Log(Formatted("Ebay: Ebay Error code %s\n", code));
    return kRefused;
}

// True means only that a reply came; it may still be a refusal, so the caller has to examine the
// text. Logging is off whatever m_bLogTraffic says.
bool CEbayTradingApi::GetSessionID(const std::string& ruName, std::string& reply) {
    return PostAndLog(BuildGetSessionIDRequest(ruName), reply, kSoapActionHeader, RequestPath("GetSessionID"),
                      false);
}

// Takes the session id that GetSessionID's reply supplied. As there, the caller reads the outcome
// from the reply, and the traffic is not logged.
bool CEbayTradingApi::FetchToken(const std::string& sessionId, std::string& reply) {
    return PostAndLog(BuildFetchTokenRequest(sessionId), reply, kSoapActionHeader, RequestPath("FetchToken"),
                      false);
}

CEbayTradingApiFromValues::CEbayTradingApiFromValues(const EbayAccount& account, bool verbose)
    : CEbayTradingApi(verbose) {
    SetAccount(account);
}

// Takes the site, token and flags from the record and the keys and host from the settings. The
// order range and status keep the defaults of EbayAccount: from time 0 up to the moment of
// construction, with status code 10.
CEbayTradingApiFromSettings::CEbayTradingApiFromSettings(const std::string& record, bool verbose)
    : CEbayTradingApi(verbose) {
    const EbaySettingsRecord fields = ParseEbaySettingsRecord(CString(record));
    EbayAccount account;
    account.SiteId = static_cast<int>(fields.nSiteId);
    account.AuthToken = fields.sToken.str();
    Log("Ebay: Updating order details.");
    m_bLogTraffic = fields.bLogTraffic;
    account.Sandbox = fields.bSandbox;
    // The argument is true for the live key set, hence the negation. The sandbox flag must be set
    // before this line, or the live keys and host would be read for a sandbox account.
    const EbayKeySet keys = ReadEbayKeySet(!account.Sandbox);
    account.DevId = keys.developerId.str();
    account.AppId = keys.applicationId.str();
    account.CertId = keys.certificateId.str();
    account.Host = keys.host.str();
    // Comes last because SetAccount copies the account; fields filled in afterwards would not
    // reach the client.
    SetAccount(account);
}
