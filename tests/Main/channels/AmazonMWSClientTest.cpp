#include "Main/channels/AmazonMWSClient.h"

#include "AmazonStandIn.h"
#include "email/lib/SmtpCoding.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

namespace {

using Parameters = CAmazonMWSClient::Parameters;

// The worked example of signature version 2 in Amazon's public documentation (a GET request of
// Elastic MapReduce): its key, host, parameters, canonical text and signature.
constexpr const char* kExampleSecret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
constexpr const char* kExampleHost = "elasticmapreduce.amazonaws.com";
constexpr const char* kExampleCanonical = "AWSAccessKeyId=AKIAIOSFODNN7EXAMPLE&Action=DescribeJobFlows&"
                                          "SignatureMethod=HmacSHA256&SignatureVersion=2&"
                                          "Timestamp=2011-10-03T15%3A19%3A30&Version=2009-03-31";
constexpr const char* kExampleSignature = "i91nKc4PWAt0JJIdXwz9HxZCJDdiy6cf/Mj6vPxyYIs=";

MwsSettings ExampleSettings() {
    MwsSettings settings;
    settings.host = kExampleHost;
    settings.secretKey = kExampleSecret;
    return settings;
}

// In the order the documentation's request lists them.
Parameters ExampleParameters() {
    return {{"Action", "DescribeJobFlows"},
            {"Version", "2009-03-31"},
            {"AWSAccessKeyId", "AKIAIOSFODNN7EXAMPLE"},
            {"SignatureVersion", "2"},
            {"SignatureMethod", "HmacSHA256"},
            {"Timestamp", CAmazonHttpClient::UrlEncode("2011-10-03T15:19:30")}};
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char ch : bytes) {
        hex += kDigits[static_cast<unsigned char>(ch) >> 4];
        hex += kDigits[static_cast<unsigned char>(ch) & 0x0F];
    }
    return hex;
}

class AmazonSigningTest : public vqtest::SandboxTest {};

TEST_F(AmazonSigningTest, TheDocumentedExampleSignsAsDocumented) {
    CAmazonMWSClient client(ExampleSettings(), false);
    EXPECT_EQ(CAmazonMWSClient::CanonicalText(ExampleParameters()), kExampleCanonical);
    EXPECT_EQ(client.Sign(std::string("GET\n") + kExampleHost + "\n/\n" + kExampleCanonical),
              kExampleSignature);

    // The same request as this client posts it.
    const std::string text = client.TextToSign(ExampleParameters());
    EXPECT_EQ(text, std::string("POST\n") + kExampleHost + "\n/\n" + kExampleCanonical);
    vqtest::WriteWholeFile(Path("to-sign.txt"), text);
    const vqtest::ProgramResult openssl =
        vqtest::RunProgram({"openssl", "dgst", "-sha256", "-hmac", kExampleSecret, Path("to-sign.txt")});
    ASSERT_EQ(openssl.exitCode, 0) << openssl.output;
    const std::string signature = client.Sign(text);
    const std::string digest = DecodeBase64Text(signature).str();
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_NE(openssl.output.find("= " + Hex(digest)), std::string::npos) << openssl.output;
    EXPECT_EQ(client.BuildSignedQuery(ExampleParameters()),
              std::string(kExampleCanonical) + "&Signature=" + CAmazonHttpClient::UrlEncode(signature));
    EXPECT_EQ(signature.size(), 44u);
}

TEST_F(AmazonSigningTest, CanonicalTextsOfTheClientsOwnCases) {
    MwsSettings settings;
    settings.host = "h";
    CAmazonMWSClient client(settings, false);
    EXPECT_EQ(client.TextToSign({{"a", "1"}}), "POST\nh\n/\na=1");

    struct Case {
        const char* what;
        Parameters params;
        const char* canonical;
    };
    Parameters listed;
    CAmazonMWSClient::AddListParams(listed, "ReportIdList.Id.", {"B", "", "A"});
    const Case cases[] = {
        // Byte order: capitals first, and a name that begins a longer one before it.
        {"byte order",
         {{"Action", "x"}, {"Acknowledged", "false"}, {"AWSAccessKeyId", "k"}},
         "AWSAccessKeyId=k&Acknowledged=false&Action=x"},
        {"numbers as text", {{"Id.2", "b"}, {"Id.10", "j"}, {"Id.1", "a"}}, "Id.1=a&Id.10=j&Id.2=b"},
        {"an empty entry keeps its number", listed, "ReportIdList.Id.1=B&ReportIdList.Id.3=A"},
        {"the tilde as it is",
         {{"NextToken", CAmazonHttpClient::UrlEncode("a~b/c+d=")}},
         "NextToken=a~b%2Fc%2Bd%3D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAmazonMWSClient::CanonicalText(c.params), c.canonical) << c.what;
}

TEST_F(AmazonSigningTest, TheCommonParametersNameOneMarketplaceOrAList) {
    vqtest::FakeClock clock(2026, 12, 15, 9, 0, 0);
    MwsSettings settings;
    settings.sellerId = "SELLER 1";
    settings.accessKeyId = "KEY";
    struct Case {
        std::vector<std::string> ids;
        const char* marketplaces;
    };
    const Case cases[] = {
        {{}, ""},
        {{"A1F83G8C2ARO7P"}, "&MarketplaceId.Id.1=A1F83G8C2ARO7P"},
        {{"A1PA6795UKMFR9", "APJ6JRA9NG5V4"},
         "&MarketplaceIdList.Id.1=A1PA6795UKMFR9&MarketplaceIdList.Id.2=APJ6JRA9NG5V4"},
    };
    for (const Case& c : cases) {
        settings.marketplaceIds = c.ids;
        CAmazonMWSClient client(settings, false);
        Parameters params{{"stale", "gone"}};
        client.AddCommonParams(params, "2009-01-01");
        std::string text;
        for (const auto& [name, value] : params)
            text += "&" + name + "=" + value;
        EXPECT_EQ(text,
                  std::string("&SellerId=SELLER%201&AWSAccessKeyId=KEY&Version=2009-01-01&SignatureVersion=2&"
                              "SignatureMethod=HmacSHA256&Timestamp=2026-12-15T09%3A00%3A00Z") +
                      c.marketplaces);
    }
}

TEST_F(AmazonSigningTest, ThePagingTokenIsGivenOnlyWhenMoreFollow) {
    const std::pair<const char*, const char*> cases[] = {
        {"<NextToken>abc~/+</NextToken><HasNext>true</HasNext>", "abc~/+"},
        {"<HasNext>true</HasNext><NextToken>none</NextToken>", ""},
        {"<NextToken>abc</NextToken><HasNext>false</HasNext>", ""},
        {"<NextToken>abc</NextToken><HasNext>True</HasNext>", ""},
        {"<NextToken>abc</NextToken>", ""},
    };
    for (const auto& [reply, token] : cases)
        EXPECT_EQ(CAmazonMWSClient::GetNextToken(reply), token) << reply;
}

class AmazonInvokeTest : public vqtest::AmazonStandInTest {
protected:
    int Invoke(CAmazonMWSClient& client, std::string& reply, std::string& error) {
        Parameters params;
        client.AddCommonParams(params, "2009-01-01");
        params.emplace_back("Action", "GetReportCount");
        return client.Invoke(params, reply, "GetReportCount", 45, error);
    }
};

TEST_F(AmazonInvokeTest, AServiceErrorGivesItsMessageCodeAndType) {
    Plan({{"errors", {{"GetReportCount", {"AccessDenied", "Access to Reports.GetReportCount is denied"}}}}});
    CAmazonMWSClient client(Settings(), false);
    std::string reply;
    std::string error;
    EXPECT_EQ(Invoke(client, reply, error), CAmazonMWSClient::kServiceError);
    EXPECT_EQ(error, "Access to Reports.GetReportCount is denied [AccessDenied:Sender]");
    EXPECT_EQ(client.ErrorCode(), "AccessDenied");
    EXPECT_EQ(Actions(), std::vector<std::string>{"GetReportCount"});

    MwsSettings wrong = Settings();
    wrong.secretKey = "another key";
    CAmazonMWSClient refused(wrong, false);
    error.clear();
    EXPECT_EQ(Invoke(refused, reply, error), CAmazonMWSClient::kServiceError);
    EXPECT_EQ(error.rfind("The request signature we calculated does not match", 0), 0u) << error;
    EXPECT_NE(error.find(" [SignatureDoesNotMatch:Sender]"), std::string::npos) << error;
}

TEST_F(AmazonInvokeTest, AThrottledCallIsSentAgainAfterItsPauseNewlyStamped) {
    Plan({{"throttle", {"GetReportCount"}}});
    CAmazonMWSClient client(Settings(), false);
    std::string reply;
    std::string error;
    EXPECT_EQ(Invoke(client, reply, error), CAmazonMWSClient::kSuccess);
    EXPECT_NE(reply.find("<Count>2</Count>"), std::string::npos) << reply;
    EXPECT_EQ(Actions(), (std::vector<std::string>{"GetReportCount", "GetReportCount"}));
    const std::vector<nlohmann::json> requests = Requests();
    EXPECT_EQ(requests[0]["params"]["Timestamp"], "2026-12-15T09:00:00Z");
    EXPECT_EQ(requests[1]["params"]["Timestamp"], "2026-12-15T09:00:45Z");
    EXPECT_EQ(PausedSeconds(), 45);
}

TEST_F(AmazonInvokeTest, AStopOrThrottleWaitOffEndTheCall) {
    struct Case {
        const char* what;
        bool throttleWait;
        bool stopBefore;
        bool stopInPause;
        int code;
        size_t requests;
    };
    const Case cases[] = {
        {"throttle wait off", false, false, false, CAmazonMWSClient::kThrottled, 1},
        {"stop during the pause", true, false, true, CAmazonMWSClient::kThrottled, 1},
        {"stop before the call", true, true, false, CAmazonMWSClient::kStopped, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Path("requests.jsonl"));
        // A new stand-in: each case's call is the first one, the throttled one.
        StartStandIn();
        Plan({{"throttle", {"GetReportCount"}}});
        MwsSettings settings = Settings();
        settings.throttleWait = c.throttleWait;
        CAmazonMWSClient client(settings, false);
        CRetrievalSignal stop;
        if (c.stopBefore)
            stop.Set();
        OnPause([&] {
            if (c.stopInPause)
                stop.Set();
        });
        client.SetStopSignal(&stop);
        const long paused = PausedSeconds();
        std::string reply;
        std::string error;
        EXPECT_EQ(Invoke(client, reply, error), c.code);
        EXPECT_EQ(Requests().size(), c.requests);
        if (c.code == CAmazonMWSClient::kThrottled) {
            EXPECT_EQ(error, "Request is throttled [RequestThrottled:Sender]");
        }
        EXPECT_LT(PausedSeconds() - paused, 45);
        OnPause({});
    }
}

} // namespace
