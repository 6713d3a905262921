#include "Main/channels/AmazonHttpClient.h"

#include "AmazonStandIn.h"
#include "Main/channels/AmazonMWSClient.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vqtest::AmazonStandInTest;

struct ElementCase {
    const char* xml;
    const char* name;
    const char* content;
    const char* rest;
};

// GetXmlElement changes the string it is given: it returns the content of the first matching
// element and removes that element with its tags. If it finds no complete pair of tags, as with a
// self-closing or unclosed element, it returns an empty string and leaves the text alone. Names
// match by exact case, and attributes in the start tag are skipped.
TEST(AmazonHttpTextTest, ElementReaderCutsTheFirstElementOfTheNameOut) {
    const ElementCase cases[] = {
        {"<a>1</a><a>2</a>", "a", "1", "<a>2</a>"},
        {"<Error type=\"x\"><Code>C</Code></Error>", "Error", "<Code>C</Code>", ""},
        // A longer name that begins with the one asked for is another element.
        {"<RequestIdList>9</RequestIdList><RequestId>7</RequestId>", "RequestId", "7",
         "<RequestIdList>9</RequestIdList>"},
        {"<a/><b>x</b>", "a", "", "<a/><b>x</b>"},
        {"<a>open", "a", "", "<a>open"},
        {"<a", "a", "", "<a"},
        // The first end tag ends the outer element; nothing is decoded or trimmed.
        {"<a><a>in</a></a>", "a", "<a>in", "</a>"},
        {"<a> &amp; </a>", "a", " &amp; ", ""},
        {"<A>1</A>", "a", "", "<A>1</A>"},
    };
    for (const ElementCase& c : cases) {
        std::string xml = c.xml;
        EXPECT_EQ(CAmazonHttpClient::GetXmlElement(xml, c.name), c.content) << c.xml;
        EXPECT_EQ(xml, c.rest) << c.xml;
    }
    // Since each call removes what it found, repeated calls walk through a list of equal elements
    // in order and end with an empty result.
    std::string two = "<n>1</n><n>2</n>";
    EXPECT_EQ(CAmazonHttpClient::GetXmlElement(two, "n"), "1");
    EXPECT_EQ(CAmazonHttpClient::GetXmlElement(two, "n"), "2");
    EXPECT_EQ(two, "");
    EXPECT_EQ(CAmazonHttpClient::GetXmlElement(two, "n"), "");
}

// Encoding works byte by byte with upper-case hex digits, so the two UTF-8 bytes C3 A9 become
// %C3%A9. A space becomes %20, not a plus sign, and a plus sign in the text becomes %2B.
TEST(AmazonHttpTextTest, UrlEncodingKeepsTheUnreservedCharactersOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"a b", "a%20b"},
        // The service's canonical form keeps the tilde: an encoded one would not match its signature.
        {"x~y", "x~y"},
        {"a/b+c=d", "a%2Fb%2Bc%3Dd"},
        {"AZaz09-._", "AZaz09-._"},
        {"2026-12-15T09:00:00Z", "2026-12-15T09%3A00%3A00Z"},
        {"\xC3\xA9&%", "%C3%A9%26%25"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(CAmazonHttpClient::UrlEncode(text), encoded) << text;
}

TEST(AmazonHttpTextTest, TimesAreReadAndWrittenAsUtc) {
    const std::time_t stamp = 1797325330; // 2026-12-15 09:02:10 UTC
    EXPECT_EQ(CAmazonHttpClient::FormatIsoTime(stamp), "2026-12-15T09:02:10Z");
    // Three spellings of one moment. The fraction of a second is dropped, not rounded, so
    // formatting the third reading gives the first.
    const char* readings[] = {"2026-12-15T09:02:10Z", "2026-12-15T09:02:10+00:00",
                              "2026-12-15T09:02:10.487+00:00"};
    for (const char* text : readings)
        EXPECT_EQ(CAmazonHttpClient::ParseIsoTime(text), stamp) << text;
    EXPECT_EQ(CAmazonHttpClient::FormatIsoTime(CAmazonHttpClient::ParseIsoTime(readings[2])), readings[0]);
    // An empty text gives 0, so a caller cannot tell a missing time from the start of 1970.
    EXPECT_EQ(CAmazonHttpClient::ParseIsoTime(""), 0);
    // A date without its time is midnight.
    EXPECT_EQ(CAmazonHttpClient::ParseIsoTime("2026-12-15"), 1797292800);
    // Only the exact lower-case word is shown to count as true; "True" is false.
    EXPECT_TRUE(CAmazonHttpClient::ParseBool("true"));
    EXPECT_FALSE(CAmazonHttpClient::ParseBool("True"));
    EXPECT_FALSE(CAmazonHttpClient::ParseBool(""));
}

// Each character of the second argument separates on its own, so ",:" splits at commas and at
// colons. An empty text gives an empty list, not a list with one empty piece. For Base64, one
// leftover byte needs two padding signs and two leftover bytes need one.
TEST(AmazonHttpTextTest, SplittingDropsEmptyPiecesAndBase64PadsTheLastGroup) {
    EXPECT_EQ(CAmazonHttpClient::SplitText(",a,,b:c,", ",:"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(CAmazonHttpClient::SplitText("", ","), std::vector<std::string>{});
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(
            CAmazonHttpClient::Base64Encode(reinterpret_cast<const unsigned char*>(bytes), strlen(bytes)),
            text)
            << bytes;
    }
}

class AmazonRetriesSettingTest : public vqtest::SandboxTest {};

TEST_F(AmazonRetriesSettingTest, TheRetryCountIsWrittenBackAndZeroSendsNothing) {
    CRegistryKey registry;
    // The fallback of -1 proves that the value is absent; otherwise the 30 below might have been
    // there already.
    ASSERT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\FNKD", "AmazonNumRetries", -1), -1);
    EXPECT_EQ(CAmazonHttpClient(false).RetryCount(), 30);
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\FNKD", "AmazonNumRetries", -1), 30);

    registry.WriteLong(RegKeyOrderProcessing, "\\FNKD", "AmazonNumRetries", 0);
    CAmazonHttpClient client(false);
    // Nothing listens there: a send would fail with a text of its own.
    client.SetHost("127.0.0.1:9");
    std::string reply = "old";
    std::string error = "untouched";
    // With a count of zero the loop body never runs: the call fails, yet the error text stays as
    // the caller set it. An empty or old error text therefore does not mean success.
    EXPECT_FALSE(client.HttpSendReceiveWithRetries("a=1", reply, error, nullptr));
    EXPECT_EQ(error, "untouched");
}

class AmazonHttpClientTest : public AmazonStandInTest {
protected:
    // A correctly signed GetReportCount body.
    std::string Body(const MwsSettings& settings) const {
        CAmazonMWSClient signer(settings, false);
        CAmazonMWSClient::Parameters params;
        // All parameters must be in the list before BuildSignedQuery runs, because the signature
        // covers them; one added afterwards would make the service refuse the query.
        signer.AddCommonParams(params, "2009-01-01");
        params.emplace_back("Action", "GetReportCount");
        return signer.BuildSignedQuery(params);
    }
};

// A well-formed error from the service counts as a completed exchange. The call returns true after
// one request, and the caller must look for the error code in the reply; repeating a wrongly
// signed query would not help.
TEST_F(AmazonHttpClientTest, AServiceErrorIsAReplyWhateverItsStatus) {
    MwsSettings wrong = Settings();
    wrong.secretKey = "not the seller's key";
    CAmazonHttpClient client(false);
    client.SetHost(Host());
    std::string reply;
    std::string error;
    ASSERT_TRUE(client.HttpSendReceiveWithRetries(Body(wrong), reply, error, nullptr)) << error;
    EXPECT_NE(reply.find("<Code>SignatureDoesNotMatch</Code>"), std::string::npos) << reply;
    EXPECT_EQ(Requests().size(), 1u);

    // Emptied so that the next check can only find text from the second exchange.
    reply.clear();
    ASSERT_TRUE(client.HttpSendReceive(Body(Settings()), reply, error));
    EXPECT_NE(reply.find("<GetReportCountResult>"), std::string::npos) << reply;
}

TEST_F(AmazonHttpClientTest, FailedAttemptsAreLoggedAndPausedBetween) {
    struct Case {
        const char* what;
        // Maps a fault to the actions it applies to; an empty object plans no fault.
        nlohmann::json plan;
        bool stopped;
        const char* error;
        size_t requests;
    };
    const Case cases[] = {
        // A proxy's or server's page is no reply of the service: never handed on as one.
        {"html page", {{"html503", {"GetReportCount"}}}, false, "HttpSendRequest503", 3},
        // libcurl's 28: the time limit of an attempt.
        {"never answered", {{"hang", {"GetReportCount"}}}, false, "HttpSendRequest28", 3},
        {"nobody listening", nlohmann::json::object(), true, "InternetConnect7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The request record outlives a case, so it is removed to let each count start from zero.
        std::filesystem::remove(Path("requests.jsonl"));
        Plan(c.plan);
        // The hanging case has to run into the time limit on all three attempts, so a limit of one
        // second keeps it short.
        SetSetting(kMarketplaceSettingsSubkey, "TotalLimitSeconds", c.plan.contains("hang") ? 1 : 10);
        if (c.stopped)
            StopStandIn();
        // Pauses and log lines add up over the cases; only the difference from these starting
        // values belongs to this one.
        const long pausedBefore = PausedSeconds();
        const long linesBefore = LogLines().size();
        CAmazonHttpClient client(false);
        client.SetHost(Host());
        std::string reply;
        std::string error;
        EXPECT_FALSE(client.HttpSendReceiveWithRetries(Body(Settings()), reply, error, nullptr));
        EXPECT_EQ(error, c.error);
        // The body of the 503 page must not reach the caller, even though it arrived in full.
        EXPECT_EQ(reply, "");
        EXPECT_EQ(Requests().size(), c.requests);
        std::vector<std::string> lines = LogLines();
        lines.erase(lines.begin(), lines.begin() + linesBefore);
        EXPECT_EQ(lines, (std::vector<std::string>{"AmazonSC: HttpSendReceive failed (retry 1)",
                                                   "AmazonSC: HttpSendReceive failed (retry 2)",
                                                   "AmazonSC: HttpSendReceive failed (retry 3)"}));
        // 1 s, then 2 s; none after the last attempt.
        EXPECT_EQ(PausedSeconds() - pausedBefore, 3);
        if (c.stopped)
            StartStandIn();
    }
}

// The first attempt breaks off and the second succeeds. The reply must begin with the XML
// declaration and contain it only once, which rules out both the caller's old text and the partial
// body in front of the good one. The error text keeps the failure of the first attempt although
// the call returns true, so success must be judged by the return value.
TEST_F(AmazonHttpClientTest, AReplyThatBreaksOffIsDroppedForTheNextAttempts) {
    Plan({{"broken", {"GetReportCount"}}});
    CAmazonHttpClient client(false);
    client.SetHost(Host());
    std::string reply = "left from before";
    std::string error;
    ASSERT_TRUE(client.HttpSendReceiveWithRetries(Body(Settings()), reply, error, nullptr));
    EXPECT_EQ(reply.rfind("<?xml", 0), 0u) << reply;
    EXPECT_EQ(reply.find("<?xml", 1), std::string::npos) << reply;
    EXPECT_NE(reply.find("</GetReportCountResponse>"), std::string::npos) << reply;
    // libcurl's 18: the body ended before its announced length.
    EXPECT_EQ(error, "HttpSendRequest18");
    EXPECT_EQ(Requests().size(), 2u);
    EXPECT_EQ(LoggedTimes("AmazonSC: HttpSendReceive failed (retry 1)"), 1);
}

TEST_F(AmazonHttpClientTest, AStopDuringThePauseEndsTheRetries) {
    Plan({{"html503", {"GetReportCount"}}});
    CRetrievalSignal stop;
    // The signal is set from inside the first pause, after the first failure is logged and before
    // a second request could go out. That fixes the counts below at one request and one logged
    // failure.
    OnPause([&] { stop.Set(); });
    CAmazonHttpClient client(false);
    client.SetHost(Host());
    std::string reply;
    std::string error;
    EXPECT_FALSE(client.HttpSendReceiveWithRetries(Body(Settings()), reply, error, &stop));
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(LoggedTimes("AmazonSC: HttpSendReceive failed (retry 1)"), 1);
    EXPECT_EQ(LoggedTimes("AmazonSC: HttpSendReceive failed (retry 2)"), 0);
}

TEST_F(AmazonHttpClientTest, APeerTheCaSettingDoesNotVouchForIsRefused) {
    std::filesystem::create_directories(Path("other"));
    vqtest::TestCertificateAuthority other(Path("other"), "ca", "Other CA");
    SetSetting(kMarketplaceSettingsSubkey, "CaFile", other.CaFile());
    // One attempt is enough here: it avoids the pauses and lets each step be logged exactly once.
    SetSetting("\\FNKD", "AmazonNumRetries", 1);
    CAmazonHttpClient client(true);
    client.SetHost(Host());
    std::string reply;
    std::string error;
    EXPECT_FALSE(client.HttpSendReceiveWithRetries(Body(Settings()), reply, error, nullptr));
    // libcurl's 60: the peer's certificate was not verified.
    EXPECT_EQ(error, "HttpSendRequest60");
    // The TLS handshake fails before any HTTP data is sent, so the signed query never leaves the
    // client.
    EXPECT_EQ(Requests().size(), 0u);
    // Verbose: the steps and libcurl's own words.
    EXPECT_EQ(LoggedTimes("AmazonSC: InternetConnect"), 1);
    EXPECT_EQ(LoggedTimes("AmazonSC: HttpSendRequest"), 1);
}

} // namespace
