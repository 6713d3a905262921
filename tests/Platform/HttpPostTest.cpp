/*
 * Posts requests to a local HTTPS server and checks what arrives there, what comes back and how
 * each kind of failure is named. The fixture issues a certificate from a test CA, starts the
 * server with it and hands out requests that already carry the address, the CA file and the time
 * limits. Tests then alter one thing at a time, so that a failure has one cause. A test that stops
 * the server must do so last.
 */
#include "Platform/Net/HttpPost.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/TestCertificates.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// An HTTPS server whose certificate is signed by a CA of the test's own.
class HttpPostTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        std::filesystem::create_directories(Path("www"));
        // Can be built only once the sandbox exists, since it keeps its files in Temp(), which is
        // why the member is optional.
        ca.emplace(Temp());
        // The certificate covers the address and no host name. The test with "localhost" depends
        // on that.
        auto certificate = ca->IssueServer("server", {"IP:127.0.0.1"});
        server = std::make_unique<vqtest::LoopbackServer>(
            "http_server.py", std::vector<std::string>{"--root", Path("www"), "--cert",
                                                       certificate.certificate, "--key", certificate.key});
    }
    void TearDown() override {
        // The server goes first, as it serves files from the sandbox that the base class then
        // takes down.
        server.reset();
        SandboxTest::TearDown();
    }
    // Remembers the port while the server runs. After server.reset() a request still aims at that
    // port, where nobody listens any more.
    HttpPostRequest Request(const std::string& path) {
        if (server)
            port = server->Port();
        HttpPostRequest request;
        request.url = "https://127.0.0.1:" + std::to_string(port) + path;
        request.caFile = ca->CaFile();
        request.connectLimitMs = 5000;
        request.totalLimitMs = 10000;
        return request;
    }

    std::optional<vqtest::TestCertificateAuthority> ca;
    std::unique_ptr<vqtest::LoopbackServer> server;
    int port = 0;
};

TEST_F(HttpPostTest, SendsTheRequestAsGivenWithoutAContentTypeOfItsOwn) {
    HttpPostRequest request = Request("/echo");
    request.headers = {"SOAPAction: \"\""};
    request.agent = "Agent/1.0 (test)";
    request.http10 = true;
    // Bytes a form encoding would touch, line ends and a zero byte go out unchanged.
    request.body = std::string("<a>&amp; b+c%20\r\n\0z</a>", 23);
    HttpPostReply reply = HttpPost(request);
    ASSERT_TRUE(reply.Succeeded()) << reply.error;
    EXPECT_EQ(reply.status, 200);
    nlohmann::json echo = nlohmann::json::parse(reply.body);
    EXPECT_EQ(echo["version"], "HTTP/1.0");
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["body"], request.body);
    std::map<std::string, std::string> headers;
    for (const auto& pair : echo["headers"])
        headers[pair[0].get<std::string>()] = pair[1].get<std::string>();
    EXPECT_EQ(headers["SOAPAction"], "\"\"");
    EXPECT_EQ(headers["User-Agent"], "Agent/1.0 (test)");
    EXPECT_EQ(headers.count("Content-Type"), 0u);
    EXPECT_EQ(headers["Content-Length"], "23");

    // A content type the caller gives is sent.
    request.headers = {"Content-Type: application/x-www-form-urlencoded; charset=utf-8"};
    reply = HttpPost(request);
    ASSERT_TRUE(reply.Succeeded()) << reply.error;
    EXPECT_NE(reply.body.find("application/x-www-form-urlencoded; charset=utf-8"), std::string::npos);
}

TEST_F(HttpPostTest, RepliesComeBackWhateverTheirStatusAndFailuresSayWhy) {
    // Succeeded() speaks of the exchange, not of the status: a 500 with its body is a success, and
    // the caller has to look at the status.
    HttpPostReply reply = HttpPost(Request("/status/500"));
    EXPECT_TRUE(reply.Succeeded());
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.body, "<fault>status 500</fault>");

    HttpPostRequest limited = Request("/bytes/5000");
    // The limit is inclusive. A reply of 5000 bytes fails at 4999 and passes at 5000.
    limited.replyLimitBytes = 4999;
    reply = HttpPost(limited);
    EXPECT_EQ(reply.failure, HttpPostReply::Failure::TooLarge);
    limited.replyLimitBytes = 5000;
    reply = HttpPost(limited);
    EXPECT_TRUE(reply.Succeeded());
    EXPECT_EQ(reply.body.size(), 5000u);

    HttpPostRequest hanging = Request("/hang");
    hanging.totalLimitMs = 1500;
    const auto start = std::chrono::steady_clock::now();
    reply = HttpPost(hanging);
    EXPECT_EQ(reply.failure, HttpPostReply::Failure::TimedOut);
    // A loose bound, which leaves a slow machine room beyond the 1500 ms limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // What had arrived before the time-out is kept in the reply.
    EXPECT_EQ(reply.body, "<half");
    EXPECT_FALSE(reply.error.empty());

    HttpPostRequest untrusted = Request("/echo");
    // Without the CA file nothing vouches for the test's CA, so the handshake fails before any
    // body is received.
    untrusted.caFile.clear();
    reply = HttpPost(untrusted);
    EXPECT_EQ(reply.failure, HttpPostReply::Failure::Tls);
    EXPECT_TRUE(reply.body.empty());

    // The certificate names 127.0.0.1 only.
    HttpPostRequest otherName = Request("/echo");
    // The CA file is still set here, so the name alone is what makes this fail.
    otherName.url = "https://localhost:" + std::to_string(server->Port()) + "/echo";
    EXPECT_EQ(HttpPost(otherName).failure, HttpPostReply::Failure::Tls);

    server.reset();
    EXPECT_EQ(HttpPost(Request("/echo")).failure, HttpPostReply::Failure::Connect);
}

} // namespace
