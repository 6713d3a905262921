/*
 * Runs the NTLM login without a network by overriding its three transport steps: send the first
 * token, read the challenge, send the final token. ScriptedLogin answers these from fields that a
 * test may change beforehand and keeps each token sent, so tests can check the contents as well as
 * how far an exchange got. Results are compared with fixed vectors or handed to a separate Python
 * verifier. The case without MD4 runs in a child process with its own OpenSSL settings.
 */
#include "email/lib/SspiNtlmLogin.h"

#include "NtlmTestVectors.h"
#include "Platform/Afx/CodePage.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace ntlmtest;

namespace {

// Plays the server: hands out a CHALLENGE message and records what the login sends.
class ScriptedLogin : public CSspiNtlmLogin {
public:
    std::vector<BYTE> challenge = FromHex(kChallengeHex);
    SECURITY_STATUS readStatus = SEC_E_OK;
    SECURITY_STATUS finalStatus = SEC_E_OK;
    std::vector<std::vector<BYTE>> sent;
    int reads = 0;

    SECURITY_STATUS NtlmSendFirstToken(const BYTE* token, DWORD length) override {
        // Copied, so that the token can still be examined after the login has returned.
        sent.emplace_back(token, token + length);
        return SEC_E_OK;
    }
    SECURITY_STATUS NtlmReadChallenge(BYTE* buffer, DWORD bufferSize, DWORD& length) override {
        ++reads;
        // Failure codes are negative as a SECURITY_STATUS. In that case neither the buffer nor the
        // length is written.
        if (readStatus < 0)
            return readStatus;
        length = static_cast<DWORD>(challenge.size());
        // Equal counts as too long as well: a challenge of exactly bufferSize bytes is refused,
        // which the "challenge too long" row relies on.
        if (length >= bufferSize)
            return SEC_E_INSUFFICIENT_MEMORY;
        std::copy(challenge.begin(), challenge.end(), buffer);
        return SEC_E_OK;
    }
    SECURITY_STATUS NtlmSendFinalToken(const BYTE* token, DWORD length) override {
        sent.emplace_back(token, token + length);
        return finalStatus;
    }
};

// The Python check the test SMTP server uses; exit code 0 and "domain\user" when it accepts.
vqtest::ProgramResult RunVerifier(const std::string& ntHashHex, const std::string& challengeHex,
                                  const std::vector<BYTE>& authenticate) {
    // Goes from this source file up to the tests directory and down to the script, so the source
    // tree must be present when the test runs.
    std::string script =
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "support/servers/ntlm_verify.py")
            .string();
    return vqtest::RunProgram({"/usr/bin/python3", script, ntHashHex, challengeHex, ToHex(authenticate)});
}

} // namespace

TEST(SspiNtlmLoginTest, ExchangeWithTheExampleChallengeSendsThePublishedResponses) {
    ScriptedLogin login;
    // A fixed client challenge and a time of 0 make the responses repeatable; otherwise they would
    // differ on each run and could not be compared with constants.
    login.SetFixedClientChallenge(ClientChallenge(), 0);
    login.SetNtHash(ToHash(kPasswordNtHashHex));
    // The password text is deliberately not the real one: the responses match only if the given
    // hash is used in its place.
    EXPECT_EQ(login.NtlmAuthenticate("Domain\\User", "not used with a given hash"), SEC_E_OK);
    ASSERT_EQ(login.sent.size(), 2u);
    EXPECT_EQ(login.reads, 1);
    EXPECT_EQ(login.sent[0], BuildNtlmNegotiate());
    const std::vector<BYTE>& authenticate = login.sent[1];
    EXPECT_EQ(ToHex(Field(authenticate, kNt)), kNtResponseHex);
    EXPECT_EQ(ToHex(Field(authenticate, kLm)), kLmResponseHex);
    EXPECT_EQ(Field(authenticate, kDomain), Utf16("Domain"));
    EXPECT_EQ(Field(authenticate, kUser), Utf16("User"));
}

TEST(SspiNtlmLoginTest, PasswordLoginIsAcceptedByTheTestServersCheck) {
    // The NT hash of a password is an MD4 digest, and this test gives the login no ready hash.
    if (!IsMd4Available())
        GTEST_SKIP() << "no MD4 in this libcrypto";
    struct Case {
        const char* userName;
        // What the verifier prints. A name without a backslash is sent whole with an empty domain,
        // hence the leading backslash in the second row.
        const char* shown;
    } cases[] = {{"Domain\\User", "Domain\\User"}, {"user@example.com", "\\user@example.com"}};
    for (const Case& c : cases) {
        ScriptedLogin login; // random client challenge and the clock, as in a real login
        ASSERT_EQ(login.NtlmAuthenticate(c.userName, "Password"), SEC_E_OK) << c.userName;
        ASSERT_EQ(login.sent.size(), 2u);
        // The hex digits are the server challenge and must equal the one inside kChallengeHex,
        // which the login has answered.
        vqtest::ProgramResult accepted = RunVerifier(kPasswordNtHashHex, "0123456789abcdef", login.sent[1]);
        EXPECT_EQ(accepted.exitCode, 0) << accepted.output;
        EXPECT_EQ(accepted.output, std::string(c.shown) + "\n");

        // The same message must fail once the first hash byte is replaced by 00, and again below
        // when the challenge differs in its last bit (f to e). Without these, a verifier that
        // accepts everything would pass.
        vqtest::ProgramResult wrongHash =
            RunVerifier("00" + kPasswordNtHashHex.substr(2), "0123456789abcdef", login.sent[1]);
        EXPECT_EQ(wrongHash.exitCode, 1) << wrongHash.output;
        vqtest::ProgramResult wrongChallenge =
            RunVerifier(kPasswordNtHashHex, "0123456789abcdee", login.sent[1]);
        EXPECT_EQ(wrongChallenge.exitCode, 1) << wrongChallenge.output;
    }
}

TEST(SspiNtlmLoginTest, TwoLoginsUseDifferentClientChallenges) {
    ScriptedLogin first, second;
    first.SetNtHash(ToHash(kPasswordNtHashHex));
    second.SetNtHash(ToHash(kPasswordNtHashHex));
    ASSERT_EQ(first.NtlmAuthenticate("User", "x"), SEC_E_OK);
    ASSERT_EQ(second.NtlmAuthenticate("User", "x"), SEC_E_OK);
    // Hash, user and server challenge are the same for both, so a difference can only come from
    // what each login adds itself.
    EXPECT_NE(Field(first.sent[1], kNt), Field(second.sent[1], kNt));
}

TEST(SspiNtlmLoginTest, FailuresEndTheExchangeWithTheirStatus) {
    // The top bit makes this negative once cast, so ScriptedLogin treats it as a failure.
    constexpr SECURITY_STATUS kRefused = static_cast<SECURITY_STATUS>(0x8004021A);
    struct Case {
        const char* name;
        const char* userName;
        std::function<void(ScriptedLogin&)> setUp;
        SECURITY_STATUS status;
        // Together the two counts tell where the exchange stopped: 1 token and 1 read mean that
        // the challenge was read but no final token followed.
        size_t tokensSent;
        int reads;
    } cases[] = {
        // No logged-on Windows user to borrow: nothing may be sent.
        {"empty user name", "", [](ScriptedLogin&) {}, SEC_E_UNSUPPORTED_FUNCTION, 0, 0},
        {"domain only", "Domain\\", [](ScriptedLogin&) {}, SEC_E_UNSUPPORTED_FUNCTION, 0, 0},
        {"challenge refused", "User", [=](ScriptedLogin& l) { l.readStatus = kRefused; }, kRefused, 1, 1},
        {"challenge too long", "User",
         [](ScriptedLogin& l) { l.challenge.resize(CSspiNtlmLogin::kTokenBufferSize); },
         SEC_E_INSUFFICIENT_MEMORY, 1, 1},
        {"challenge garbage", "User",
         [](ScriptedLogin& l) {
             // The letters are right, but four bytes cannot hold even the eight-byte signature of
             // an NTLM message.
             l.challenge = {'N', 'T', 'L', 'M'};
         },
         SEC_E_INVALID_TOKEN, 1, 1},
        {"final token refused", "User", [=](ScriptedLogin& l) { l.finalStatus = kRefused; }, kRefused, 2, 1},
    };
    for (const Case& c : cases) {
        ScriptedLogin login;
        login.SetNtHash(ToHash(kPasswordNtHashHex));
        c.setUp(login);
        EXPECT_EQ(login.NtlmAuthenticate(c.userName, "Password"), c.status) << c.name;
        EXPECT_EQ(login.sent.size(), c.tokensSent) << c.name;
        EXPECT_EQ(login.reads, c.reads) << c.name;
    }
}

TEST(SspiNtlmLoginTest, ObjectServesASecondLoginAfterAFailedOne) {
    ScriptedLogin login;
    login.SetNtHash(ToHash(kPasswordNtHashHex));
    login.challenge = {1, 2, 3};
    EXPECT_EQ(login.NtlmAuthenticate("User", "Password"), SEC_E_INVALID_TOKEN);
    login.challenge = FromHex(kChallengeHex);
    // The failed login has already sent its first token; without clearing, the count below would
    // be 3.
    login.sent.clear();
    EXPECT_EQ(login.NtlmAuthenticate("User", "Password"), SEC_E_OK);
    EXPECT_EQ(login.sent.size(), 2u);
}

// MD4 is missing when libcrypto finds no legacy provider; that must fail before anything is sent.
VQ_CHILD(NtlmWithoutMd4) {
    // Each exit code from 2 to 5 names the step that failed, and 0 tells the parent test that all
    // passed.
    if (IsMd4Available())
        return 2;
    ScriptedLogin login;
    if (login.NtlmAuthenticate("Domain\\User", "Password") != SEC_E_ALGORITHM_MISMATCH)
        return 3;
    if (!login.sent.empty())
        return 4;
    // A given NT hash needs no MD4.
    login.SetNtHash(ToHash(kPasswordNtHashHex));
    return login.NtlmAuthenticate("Domain\\User", "Password") == SEC_E_OK ? 0 : 5;
}

class SspiNtlmLoginSandboxTest : public vqtest::SandboxTest {};

TEST_F(SspiNtlmLoginSandboxTest, WithoutMd4TheLoginFailsBeforeSendingAnything) {
    // OpenSSL looks for its legacy provider in this empty directory and finds none. The variable
    // must be set before libcrypto first looks, so the check needs a new process.
    std::filesystem::create_directory(Path("no-modules"));
    vqtest::ScopedEnv env;
    env.Set("OPENSSL_MODULES", Path("no-modules"));
    EXPECT_EQ(vqtest::RunChildren({{"NtlmWithoutMd4", {}}}), 0);
}
