/*
 * Checks the text handling of the eBay client: cutting elements and attributes out of XML,
 * entities, masking of logged secrets, request bodies and time stamps. No request is sent; the
 * functions get literal strings and their results are compared with exact values. Many tests are
 * tables of rows run through one loop. The envelope tests share a fixture that gives a
 * CEbayTradingApi its account first, because the request builders take credentials and dates from
 * it.
 */
#include "Main/channels/EbayHttpClient.h"
#include "Main/channels/EbayTradingApi.h"
#include "Main/channels/EbayXmlText.h"
#include "support/Sandbox.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using Strings = std::vector<std::string>;

// One ReadElement call and its three results: the returned content, the source as the call leaves
// it, and the attribute list. The index counts occurrences from 0.
struct ReadRow {
    const char* what;
    std::string source;
    std::string name;
    int index;
    bool prefix;
    std::string content;
    std::string left;
    Strings attributes;
};

TEST(EbayHttpClientTest, ReadElementFindsCutsAndKeepsAttributes) {
    // Put into the list before each call, to tell a list that was not written from one that was
    // emptied. It survives where no complete matching start tag is found; otherwise the attributes
    // read, or none, replace it.
    const Strings untouched = {"untouched"};
    // Content ends at the first end tag of the exact name, and the whole element is cut from the
    // source. With prefix set, Transaction matches TransactionArray: the rest of the name, Array,
    // lands in the attribute list, and the content runs to the inner Transaction's end tag. A
    // slash before the closing bracket stays on the last attribute. The row with a zero byte
    // passes its length, 11, since a string built from the bare literal would stop at that byte.
    const ReadRow rows[] = {
        {"absent element", "<Timestamp>t</Timestamp>", "Ack", 0, false, "", "<Timestamp>t</Timestamp>",
         untouched},
        {"inner element without prefix match",
         "<TransactionArray><Transaction>a</Transaction></TransactionArray>",
         "Transaction",
         0,
         false,
         "a",
         "<TransactionArray></TransactionArray>",
         {}},
        {"prefix match takes the longer name first",
         "<TransactionArray><Transaction>a</Transaction></TransactionArray>",
         "Transaction",
         0,
         true,
         "<Transaction>a",
         "</TransactionArray>",
         {"Array"}},
        {"attribute of an amount",
         "<AmountPaid currencyID=\"GBP\">12.50</AmountPaid>",
         "AmountPaid",
         0,
         false,
         "12.50",
         "",
         {"currencyID=\"GBP\""}},
        {"self-closing element runs to the next end tag",
         "<x><Item a=\"1\"/><y/><Item>b</Item></x>",
         "Item",
         0,
         false,
         "<y/><Item>b",
         "<x></x>",
         {"a=\"1\"/"}},
        {"entities are not decoded here",
         "<Title>Tea &amp; Cake</Title>",
         "Title",
         0,
         false,
         "Tea &amp; Cake",
         "",
         {}},
        {"occurrence index", "<a>1</a><a>2</a><a>3</a>", "a", 1, false, "2", "<a>1</a><a>3</a>", {}},
        {"occurrence past the last", "<a>1</a>", "a", 1, false, "", "<a>1</a>", untouched},
        {"longer names do not match without prefix",
         "<OrderID>9</OrderID><Order>b</Order>",
         "Order",
         0,
         false,
         "b",
         "<OrderID>9</OrderID>",
         {}},
        {"start tag without its end", "<Ack", "Ack", 0, false, "", "<Ack", untouched},
        {"no end tag: attributes read, text kept",
         "<Ack x=\"1\">Success",
         "Ack",
         0,
         false,
         "",
         "<Ack x=\"1\">Success",
         {"x=\"1\""}},
        {"the first end tag closes, nesting is not tracked",
         "<a><a>in</a>out</a>",
         "a",
         0,
         false,
         "<a>in",
         "out</a>",
         {}},
        {"a zero byte is content like any other",
         std::string("<a>x\0y</a>z", 11),
         "a",
         0,
         false,
         std::string("x\0y", 3),
         "z",
         {}},
        {"several attributes, blanks repeated",
         "<Payer  type=\"eBayUser\"   id=\"7\">p</Payer>",
         "Payer",
         0,
         false,
         "p",
         "",
         {"type=\"eBayUser\"", "id=\"7\""}},
        {"empty element", "<OrderArray></OrderArray>", "OrderArray", 0, false, "", "", {}},
    };
    for (const ReadRow& row : rows) {
        SCOPED_TRACE(row.what);
        // ReadElement cuts what it finds out of the string passed, so the const row is copied
        // first.
        std::string source = row.source;
        Strings attributes = untouched;
        EXPECT_EQ(CEbayHttpClient::ReadElement(source, row.name, attributes, row.index, row.prefix),
                  row.content);
        EXPECT_EQ(source, row.left);
        EXPECT_EQ(attributes, row.attributes);
    }
}

TEST(EbayHttpClientTest, ReadingAListTakesItsElementsOneAfterTheOther) {
    // Because each call removes the element it returns, the next one becomes the first and the
    // index can stay at its default. The third call finds nothing and leaves the newline that
    // stood between the two.
    std::string source = "<Order>a</Order>\n<Order>b</Order>";
    EXPECT_EQ(CEbayHttpClient::ReadElement(source, "Order"), "a");
    EXPECT_EQ(CEbayHttpClient::ReadElement(source, "Order"), "b");
    EXPECT_EQ(CEbayHttpClient::ReadElement(source, "Order"), "");
    EXPECT_EQ(source, "\n");
}

// A list read in one pass: each element whole, or cut short where its end is missing or the
// next one starts first, and the text left as it was.
TEST(EbayHttpClientTest, WalkingAListReadsEachElementOnceAndTellsTheOnesCutShort) {
    using Read = CEbayHttpClient::ElementRead;
    struct Row {
        std::string source;
        std::vector<std::pair<Read, std::string>> reads;
    };
    // Each list ends with the None that closes the walk. A new Order start tag before the end tag
    // cuts the element there, so the fourth row yields one short read and then b and c in full.
    // OrderArray and OrderID are not taken for Order.
    const Row rows[] = {
        {"<Order>a</Order>\n<Order x=\"1\">b</Order>",
         {{Read::Found, "a"}, {Read::Found, "b"}, {Read::None, ""}}},
        {"<OrderArray><OrderID>7</OrderID></OrderArray>", {{Read::None, ""}}},
        {"<Order>a</Order><Order><OrderID>2</OrderID>",
         {{Read::Found, "a"}, {Read::CutShort, "<OrderID>2</OrderID>"}, {Read::None, ""}}},
        {"<Order><OrderID>1</OrderID><Order>b</Order><Order>c</Order>",
         {{Read::CutShort, "<OrderID>1</OrderID>"},
          {Read::Found, "b"},
          {Read::Found, "c"},
          {Read::None, ""}}},
        {"<Order><OrderID>9", {{Read::CutShort, "<OrderID>9"}, {Read::None, ""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        // Holds the walk's position between calls: NextElement moves it on, and it must start at 0
        // for each text.
        size_t at = 0;
        for (const auto& [kind, content] : row.reads) {
            // Preset so that a None which left the content uncleared would show.
            std::string read = "left over";
            EXPECT_EQ(CEbayHttpClient::NextElement(row.source, at, "Order", read), kind);
            EXPECT_EQ(read, content);
        }
    }

    // Many thousands of elements take no longer than their text: the walk never goes back.
    std::string big;
    // A walk that searched from the beginning for each element would grow with the square of the
    // count and miss the limit of two seconds below.
    for (int n = 0; n < 200000; ++n)
        big += "<Order>" + std::to_string(n) + "</Order>";
    const auto start = std::chrono::steady_clock::now();
    size_t at = 0;
    std::string read;
    long count = 0;
    while (CEbayHttpClient::NextElement(big, at, "Order", read) == Read::Found)
        ++count;
    EXPECT_EQ(count, 200000);
    EXPECT_EQ(read, "");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}

TEST(EbayHttpClientTest, AttributeValuesSplitTextAndEnumerationNames) {
    struct AttributeRow {
        Strings attributes;
        std::string key;
        bool strip;
        std::string value;
    };
    // The key also matches inside a longer name, and the later match wins, so xcurrencyIDy gives
    // EUR over the earlier GBP. The value starts after the first equals sign, which keeps b=c
    // whole. Stripping removes the quotes and a trailing slash, but an empty quoted value comes
    // back as its two quotes.
    const AttributeRow attributeRows[] = {
        {{"currencyID=\"GBP\""}, "currencyID", true, "GBP"},
        {{"currencyID=\"GBP\""}, "currencyID", false, "\"GBP\""},
        {{"currencyID=\"\""}, "currencyID", true, "\"\""},
        {{"currencyID=\"GBP\"/"}, "currencyID", true, "GBP"},
        {{"currencyID=\"GBP\"", "xcurrencyIDy=\"EUR\""}, "currencyID", true, "EUR"},
        {{"currencyID"}, "currencyID", true, ""},
        {{"type=\"x\""}, "currencyID", true, ""},
        {{"a=b=c"}, "a", false, "b=c"},
    };
    for (const AttributeRow& row : attributeRows)
        EXPECT_EQ(CEbayHttpClient::GetAttributeValue(row.attributes, row.key, row.strip), row.value)
            << row.attributes.front();

    // Each character of the second argument is a separator of its own, and empty pieces are
    // dropped, so two blanks split like one and a text of blanks gives no pieces.
    EXPECT_EQ(CEbayHttpClient::SplitText("a  b", " "), (Strings{"a", "b"}));
    EXPECT_EQ(CEbayHttpClient::SplitText("  ", " "), Strings{});
    EXPECT_EQ(CEbayHttpClient::SplitText("2013-03-05", "-"), (Strings{"2013", "03", "05"}));
    EXPECT_EQ(CEbayHttpClient::SplitText("a-b:c", "-:"), (Strings{"a", "b", "c"}));
    // The earliest position counts, not the order of the list: B at 2 is found before A at 4,
    // though A is listed first.
    EXPECT_EQ(CEbayHttpClient::FindFirstOf("xxBxA", {"A", "B"}, 0), 2);
    EXPECT_EQ(CEbayHttpClient::FindFirstOf("xxBxA", {"A", "B"}, 3), 4);
    EXPECT_EQ(CEbayHttpClient::FindFirstOf("xxBxA", {"C"}, 0), -1);

    // Codes without a name, such as 11 and -1, give an empty text rather than a neighbour's name.
    const std::pair<int, const char*> codes[] = {
        {0, "Active"}, {1, "Inactive"}, {2, "Completed"}, {9, "CustomCode"}, {10, "All"}, {11, ""}, {-1, ""}};
    for (const auto& [code, name] : codes)
        EXPECT_EQ(CEbayTradingApi::OrderStatusCodeName(code), name) << code;
    // The name is what stands between the double underscore and the equals sign; with nothing
    // there the result is empty.
    EXPECT_EQ(CEbayHttpClient::EnumNameFromCode("T__A = 1, T__B = 2", 1), "A");
    EXPECT_EQ(CEbayHttpClient::EnumNameFromCode("T__ = 1", 1), "");
    EXPECT_EQ(CEbayHttpClient::EnumNameFromCode("= 1, x", 1), "");
}

TEST(EbayHttpClientTest, EntitiesAreDecodedOnceAndEscapedOnce) {
    // Decoding makes one pass: an ampersand it has just produced is not read again, so a doubly
    // escaped less-than sign loses one level only. Numeric references become UTF-8: decimal 235
    // and hex EB both give the bytes C3 AB. References to zero, a surrogate, a value above 10FFFF
    // or with bad digits stay as written, as do unknown names.
    const std::pair<const char*, const char*> decoded[] = {
        {"O&apos;Brien", "O'Brien"},
        {"Tea &amp; Cake", "Tea & Cake"},
        {"&lt;b&gt; &quot;x&quot;", "<b> \"x\""},
        {"&amp;lt;", "&lt;"},
        {"Zo&#235; Zo&#xEB;", "Zo\xC3\xAB Zo\xC3\xAB"},
        {"&#128512;", "\xF0\x9F\x98\x80"},
        {"AT&T; R&D", "AT&T; R&D"},
        {"&#0; &#xD800; &#x110000; &#12a;", "&#0; &#xD800; &#x110000; &#12a;"},
        {"a & b", "a & b"},
        {"&", "&"},
        {"Zo\xC3\xAB", "Zo\xC3\xAB"},
    };
    for (const auto& [in, out] : decoded)
        EXPECT_EQ(DecodeXmlEntities(in), out) << in;
    // The control character 01 is dropped because XML 1.0 does not allow it even as a reference,
    // while the tab is allowed and stays.
    EXPECT_EQ(EscapeXmlText("A&B <x> \"q\" 'a' Zo\xC3\xAB\x01\t"),
              "A&amp;B &lt;x&gt; &quot;q&quot; &apos;a&apos; Zo\xC3\xAB\t");
}

TEST(EbayHttpClientTest, SecretsAreMaskedInLoggedTexts) {
    const std::string envelope = "<ns1:eBayAuthToken>T0K&amp;EN</ns1:eBayAuthToken>\n<ns1:Credentials>\n"
                                 "<ns1:AppId>APP</ns1:AppId>\n<ns1:DevId>DEV</ns1:DevId>\n"
                                 "<ns1:AuthCert>CERT</ns1:AuthCert>\n</ns1:Credentials>\n<x>APP and CERT</x>"
                                 "<eBayAuthToken>NEW</eBayAuthToken>";
    // Masking goes by value and by element: listed values are replaced in the free text of x too,
    // and the last token is masked although it is not in the list. The first token is listed
    // unescaped but stands escaped in the text. The empty entry must match nothing.
    EXPECT_EQ(CEbayHttpClient::MaskSecrets(envelope, {"T0K&EN", "APP", "DEV", "CERT", ""}),
              "<ns1:eBayAuthToken>********</ns1:eBayAuthToken>\n<ns1:Credentials>\n"
              "<ns1:AppId>********</ns1:AppId>\n<ns1:DevId>********</ns1:DevId>\n"
              "<ns1:AuthCert>********</ns1:AuthCert>\n</ns1:Credentials>\n<x>******** and ********</x>"
              "<eBayAuthToken>********</eBayAuthToken>");
}

class EbayEnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        EbayAccount account;
        account.AppId = "Shop1234-abcd-ef01-2345-6789abcdef01";
        account.DevId = "dev-0001";
        account.CertId = "cert-0002";
        account.AuthToken = "AgAAAA**token";
        account.SiteId = 3;
        // In UTC these are 2013-03-05 23:30:00 and 2013-07-01 09:00:05, the values the GetOrders
        // request must show.
        account.CreateTimeFrom = 1362526200;
        account.CreateTimeTo = 1372669205;
        api.SetAccount(account);
    }
    CEbayTradingApi api;
};

// Stops inside RequesterCredentials, where the token element goes when there is one; kCredentials
// follows and closes the header.
constexpr const char* kEnvelopeHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:ns1=\"urn:ebay:apis:eBLBaseComponents\">\n"
    "<SOAP-ENV:Header>\n"
    "<ns1:RequesterCredentials>\n";
// Ends with the Body tag and no newline, so the request follows directly on the same line.
constexpr const char* kCredentials = "<ns1:Credentials>\n"
                                     "<ns1:AppId>Shop1234-abcd-ef01-2345-6789abcdef01</ns1:AppId>\n"
                                     "<ns1:DevId>dev-0001</ns1:DevId>\n"
                                     "<ns1:AuthCert>cert-0002</ns1:AuthCert>\n"
                                     "</ns1:Credentials>\n"
                                     "</ns1:RequesterCredentials>\n"
                                     "</SOAP-ENV:Header>\n"
                                     "<SOAP-ENV:Body>";
constexpr const char* kEnvelopeEnd = "</SOAP-ENV:Body>\n</SOAP-ENV:Envelope>";

TEST_F(EbayEnvelopeTest, EnvelopesAndRequestBodiesByteForByte) {
    EXPECT_EQ(api.BuildSoapEnvelope("<b/>\n", "tok"), std::string(kEnvelopeHead) +
                                                          "<ns1:eBayAuthToken>tok</ns1:eBayAuthToken>\n" +
                                                          kCredentials + "<b/>\n" + kEnvelopeEnd);
    // An empty token leaves its element out; it is not filled in from the account's AuthToken.
    EXPECT_EQ(api.BuildSoapEnvelope("<b/>\n", ""),
              std::string(kEnvelopeHead) + kCredentials + "<b/>\n" + kEnvelopeEnd);

    const std::string withToken =
        std::string(kEnvelopeHead) + "<ns1:eBayAuthToken>AgAAAA**token</ns1:eBayAuthToken>\n" + kCredentials;
    EXPECT_EQ(api.BuildGetOrdersRequest(2),
              withToken +
                  "<ns1:GetOrdersRequest>\n"
                  "<ns1:DetailLevel>ReturnAll</ns1:DetailLevel>\n"
                  "<ns1:ErrorLanguage>en_US</ns1:ErrorLanguage>\n"
                  "<ns1:Version>849</ns1:Version>\n"
                  "<ns1:CreateTimeFrom>2013-03-05T23:30:00Z</ns1:CreateTimeFrom>\n"
                  "<ns1:CreateTimeTo>2013-07-01T09:00:05Z</ns1:CreateTimeTo>\n"
                  "<ns1:OrderRole>Seller</ns1:OrderRole>\n"
                  "<ns1:OrderStatus>All</ns1:OrderStatus>\n"
                  "<ns1:Pagination>\n"
                  "<ns1:EntriesPerPage>100</ns1:EntriesPerPage>\n"
                  "<ns1:PageNumber>2</ns1:PageNumber>\n"
                  "</ns1:Pagination>\n"
                  "</ns1:GetOrdersRequest>\n" +
                  kEnvelopeEnd);
    EXPECT_EQ(api.BuildGeteBayDetailsRequest(),
              withToken +
                  "<ns1:GeteBayDetailsRequest>\n"
                  "<ns1:DetailLevel>ReturnAll</ns1:DetailLevel>\n"
                  "<ns1:ErrorLanguage>en_US</ns1:ErrorLanguage>\n"
                  "<ns1:Version>849</ns1:Version>\n"
                  "<ns1:DetailName>ShippingCarrierDetails</ns1:DetailName>\n"
                  "<ns1:DetailName>ShippingServiceDetails</ns1:DetailName>\n"
                  "</ns1:GeteBayDetailsRequest>\n" +
                  kEnvelopeEnd);
    // Values are escaped: an "&" or a crafted comment cannot add elements.
    EXPECT_EQ(api.BuildCompleteSaleRequest("110112233445", "1002003004005", "Royal Mail", "A&B<1>",
                                           "Great</ns1:CommentText><ns1:CommentType>Negative", "sean_ob"),
              withToken +
                  "<ns1:CompleteSaleRequest>\n"
                  "<ns1:ErrorLanguage>en_US</ns1:ErrorLanguage>\n"
                  "<ns1:Version>849</ns1:Version>\n"
                  "<ns1:ItemID>110112233445</ns1:ItemID>\n"
                  "<ns1:TransactionID>1002003004005</ns1:TransactionID>\n"
                  "<ns1:Shipment>\n"
                  "<ns1:ShipmentTrackingDetails>\n"
                  "<ns1:ShippingCarrierUsed>Royal Mail</ns1:ShippingCarrierUsed>\n"
                  "<ns1:ShipmentTrackingNumber>A&amp;B&lt;1&gt;</ns1:ShipmentTrackingNumber>\n"
                  "</ns1:ShipmentTrackingDetails>\n"
                  "</ns1:Shipment>\n"
                  "<ns1:Shipped>true</ns1:Shipped>\n"
                  "<ns1:FeedbackInfo>\n"
                  "<ns1:CommentText>Great&lt;/ns1:CommentText&gt;&lt;ns1:CommentType&gt;Negative"
                  "</ns1:CommentText>\n"
                  "<ns1:CommentType>Positive</ns1:CommentType>\n"
                  "<ns1:TargetUser>sean_ob</ns1:TargetUser>\n"
                  "</ns1:FeedbackInfo>\n"
                  "</ns1:CompleteSaleRequest>\n" +
                  kEnvelopeEnd);
    // An empty tracking number still gives an empty element, while an empty comment drops the
    // whole FeedbackInfo block, even with a buyer named.
    const std::string plain = api.BuildCompleteSaleRequest("1", "2", "DHL", "", "", "buyer");
    EXPECT_NE(plain.find("<ns1:ShipmentTrackingNumber></ns1:ShipmentTrackingNumber>\n"), std::string::npos);
    EXPECT_EQ(plain.find("FeedbackInfo"), std::string::npos);

    // This request and the FetchToken one carry no token, though the account has one, and declare
    // a default namespace in place of the ns1 prefix.
    EXPECT_EQ(api.BuildGetSessionIDRequest("Shop_Ltd-Shop1234-1a2b-4-abcdef"),
              std::string(kEnvelopeHead) + kCredentials +
                  "<GetSessionIDRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\">\n"
                  "<ErrorLanguage>en_US</ErrorLanguage>\n"
                  "<Version>849</Version>\n"
                  "<RuName>Shop_Ltd-Shop1234-1a2b-4-abcdef</RuName>\n"
                  "</GetSessionIDRequest>\n" +
                  kEnvelopeEnd);
    EXPECT_EQ(api.BuildFetchTokenRequest("zvUBAA**c1"),
              std::string(kEnvelopeHead) + kCredentials +
                  "<FetchTokenRequest xmlns=\"urn:ebay:apis:eBLBaseComponents\">\n"
                  "<ErrorLanguage>en_US</ErrorLanguage>\n"
                  "<Version>849</Version>\n"
                  "<SessionID>zvUBAA**c1</SessionID>\n"
                  "</FetchTokenRequest>\n" +
                  kEnvelopeEnd);
    EXPECT_EQ(api.RequestPath("GetOrders"),
              "/wsapi?callname=GetOrders&siteid=3&appid=Shop1234-abcd-ef01-2345-6789abcdef01&version=849"
              "&routing=default");
}

// eBay's stamps are UTC whatever the machine's zone.
TEST(EbayTimeTest, StampsAreReadAndWrittenAsUtc) {
    // Held in an optional so that it can be destroyed before the last tzset rather than at the end
    // of the test, after it.
    std::optional<vqtest::ScopedEnv> env(std::in_place);
    env->Set("TZ", "Europe/London");
    tzset();
    struct Row {
        const char* text;
        std::time_t time;
    };
    // Fractions are dropped, and a bare date means midnight: 1372669205 less 32405 seconds, which
    // is 9 hours and 5 seconds, is 1372636800. The last row is one past the largest signed 32-bit
    // value, so it needs a wider time_t.
    const Row rows[] = {
        {"", 0},
        {"2013-03-05T23:30:00.000Z", 1362526200},
        // Summer time: a local reading would be an hour out.
        {"2013-07-01T09:00:05.123Z", 1372669205},
        {"2013-07-01T09:00:05Z", 1372669205},
        {"2013-07-01", 1372636800},
        {"2038-01-19T03:14:08.000Z", 2147483648},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CEbayTradingApi::ParseEbayTime(row.text), row.time) << row.text;
    EXPECT_EQ(CEbayTradingApi::FormatEbayTime(1372669205), "2013-07-01T09:00:05Z");
    // Zero is written as the epoch, although an empty stamp is read as 0, so an empty text does
    // not survive the round trip.
    EXPECT_EQ(CEbayTradingApi::FormatEbayTime(0), "1970-01-01T00:00:00Z");
    // The order matters: tzset reads TZ as it stands, so the override has to end first. EXPECT
    // checks do not leave the test when they fail, so a failed row still reaches this point.
    env.reset();
    tzset();
}

} // namespace
