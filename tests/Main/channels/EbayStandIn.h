#pragma once
// The eBay Trading API stand-in of the tests (ebay_trading_server.py) over TLS with a CA of the
// test's own, the settings that point the client at it, and what it recorded.
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/TestCertificates.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/EbayTradingApi.h"
#include "Main/import/MarketplaceClients.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vqtest {

inline constexpr const char* kEbayAppId = "TeaShop12-9f3c-4d2e-8b1a-0c7e5a6b4d31";
inline constexpr const char* kEbayDevId = "5e0f7c2a-1b3d-4e5f-a6b7-c8d9e0f1a2b3";
inline constexpr const char* kEbayCertId = "c3d4e5f6-a7b8-4c9d-8e0f-1a2b3c4d5e6f";
inline constexpr const char* kEbayToken = "AgAAAA**AQAAAA**aAAAAA**sellerTOKEN7781**x";

// Base is the sandbox the test needs: SandboxTest, or SiteDatabaseTest for a site to import into.
template <class Base> class EbayStandInOn : public Base {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the stand-in (again) on a new port and points both key sets' hosts at it.
    void StartStandIn();
    void StopStandIn() { m_server.reset(); }
    // Answers the call with a fixture of tests/fixtures/ebay: name is "<call>.xml" or
    // "<call>.<n>.xml".
    void Reply(const std::string& name, const std::string& fixture, int status = 200, bool hang = false);
    void ReplyText(const std::string& name, const std::string& text);
    // Every request the stand-in got, in order; a request that failed its checks fails the test.
    std::vector<nlohmann::json> Requests() const;
    std::vector<std::string> Calls() const;
    // The run-log lines since the test began, without indent.
    std::vector<std::string> LogLines() const;
    long LoggedTimes(const std::string& line) const {
        const std::vector<std::string> lines = LogLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    void SetMarketplaceSetting(const char* name, const std::string& value);
    void SetMarketplaceSetting(const char* name, long value);
    // Every file under the test's folder but the settings store that holds one of the secrets.
    std::vector<std::string> FilesHoldingSecrets() const;
    int Port() const { return m_server ? m_server->Port() : 0; }
    const std::string& CaFile() const { return m_ca->CaFile(); }

private:
    std::optional<TestCertificateAuthority> m_ca;
    TestCertificateAuthority::ServerCertificate m_certificate;
    std::unique_ptr<LoopbackServer> m_server;
    CMemoryListBox m_list;
    std::optional<CLogFile::ScopedListBox> m_listBox;
    CStringArray m_lines;
    std::optional<CLogFile::ScopedToMemory> m_toMemory;
};

template <class Base> void EbayStandInOn<Base>::SetUp() {
    Base::SetUp();
    std::filesystem::create_directories(this->Path("tls"));
    std::filesystem::create_directories(this->Path("replies"));
    m_ca.emplace(this->Path("tls"));
    m_certificate = m_ca->IssueServer("ebay", {"IP:127.0.0.1"});
    m_listBox.emplace(g_Log, &m_list);
    m_toMemory.emplace(g_Log, m_lines);
    // The services list is the process's: each test starts as a fresh program does.
    g_EbayShippingServices.Clear();
    SetMarketplaceSetting("CaFile", m_ca->CaFile());
    for (const char* prefix : {"EbayLive", "EbaySandbox"}) {
        SetMarketplaceSetting((std::string(prefix) + "AppId").c_str(), kEbayAppId);
        SetMarketplaceSetting((std::string(prefix) + "DevId").c_str(), kEbayDevId);
        CString scrambled;
        ScrambleTextReversed(kEbayCertId, scrambled);
        SetMarketplaceSetting((std::string(prefix) + "CertId").c_str(), scrambled.str());
    }
    StartStandIn();
}

template <class Base> void EbayStandInOn<Base>::TearDown() {
    m_server.reset();
    EXPECT_EQ(FilesHoldingSecrets(), std::vector<std::string>{});
    m_toMemory.reset();
    m_listBox.reset();
    g_EbayShippingServices.Clear();
    Base::TearDown();
}

template <class Base> void EbayStandInOn<Base>::StartStandIn() {
    m_server = std::make_unique<LoopbackServer>(
        "ebay_trading_server.py",
        std::vector<std::string>{"--cert", m_certificate.certificate, "--key", m_certificate.key, "--replies",
                                 this->Path("replies"), "--record", this->Path("requests.jsonl"), "--app-id",
                                 kEbayAppId, "--dev-id", kEbayDevId, "--cert-id", kEbayCertId, "--token",
                                 kEbayToken});
    const std::string host = "127.0.0.1:" + std::to_string(m_server->Port());
    SetMarketplaceSetting("EbayLiveHost", host);
    SetMarketplaceSetting("EbaySandboxHost", host);
}

template <class Base>
void EbayStandInOn<Base>::Reply(const std::string& name, const std::string& fixture, int status, bool hang) {
    std::filesystem::copy_file(std::string(VQ_FIXTURES_FOLDER) + "/ebay/" + fixture,
                               this->Path("replies/" + name),
                               std::filesystem::copy_options::overwrite_existing);
    if (status != 200)
        WriteWholeFile(this->Path("replies/" + name + ".status"), std::to_string(status));
    if (hang)
        WriteWholeFile(this->Path("replies/" + name + ".hang"), "");
}

template <class Base> void EbayStandInOn<Base>::ReplyText(const std::string& name, const std::string& text) {
    WriteWholeFile(this->Path("replies/" + name), text);
}

template <class Base> std::vector<nlohmann::json> EbayStandInOn<Base>::Requests() const {
    std::vector<nlohmann::json> requests;
    std::ifstream in(this->Path("requests.jsonl"));
    std::string line;
    while (std::getline(in, line)) {
        requests.push_back(nlohmann::json::parse(line));
        EXPECT_TRUE(requests.back()["problems"].empty())
            << requests.back()["call"] << ": " << requests.back()["problems"].dump();
    }
    return requests;
}

template <class Base> std::vector<std::string> EbayStandInOn<Base>::Calls() const {
    std::vector<std::string> calls;
    for (const nlohmann::json& request : Requests())
        calls.push_back(request["call"]);
    return calls;
}

template <class Base> std::vector<std::string> EbayStandInOn<Base>::LogLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < m_lines.GetSize(); ++i) {
        std::string line = m_lines[i].str();
        line.erase(0, line.find_first_not_of(' '));
        lines.push_back(line);
    }
    return lines;
}

template <class Base>
void EbayStandInOn<Base>::SetMarketplaceSetting(const char* name, const std::string& value) {
    CRegistryKey().WriteString(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, name, CString(value));
}

template <class Base> void EbayStandInOn<Base>::SetMarketplaceSetting(const char* name, long value) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, kMarketplaceSettingsSubkey, name, value);
}

template <class Base> std::vector<std::string> EbayStandInOn<Base>::FilesHoldingSecrets() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(this->Temp())) {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = std::filesystem::relative(entry.path(), this->Temp()).string();
        // The settings store keeps the key sets as the settings format says.
        if (relative.rfind("config/", 0) == 0)
            continue;
        const std::string bytes = ReadWholeFile(entry.path().string());
        for (const char* secret : {kEbayAppId, kEbayDevId, kEbayCertId, kEbayToken}) {
            if (bytes.find(secret) != std::string::npos)
                found.push_back(relative + " holds " + secret);
        }
    }
    return found;
}

class EbayStandInTest : public EbayStandInOn<SandboxTest> {};

} // namespace vqtest
