#pragma once
// The Amazon MWS stand-in of the tests (amazon_mws_server.py) over TLS with a CA of the test's
// own, the settings that point the client at it, what it recorded, and a stopped clock whose
// pauses pass at once.
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/AmazonMWSClient.h"
#include "Main/import/MarketplaceClients.h"
#include "Platform/Afx/Clock.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/TestCertificates.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vqtest {

inline constexpr const char* kMwsSellerId = "A3SELLERTEST42";
inline constexpr const char* kMwsAccessKey = "AKIAJTESTKEY5MWS7Q";
inline constexpr const char* kMwsSecret = "Tq9/mV2+secretKEYforTHEstandIn0~x";
inline constexpr const char* kMwsMarketplace = "A1F83G8C2ARO7P";

// Base is SandboxTest or one derived from it (a site database's, for whole scheduled runs).
template <class Base> class AmazonStandInFixture : public Base {
protected:
    using Base::Path;

    void SetUp() override;
    void TearDown() override;

    // Starts the stand-in (again) on a new port.
    void StartStandIn();
    void StopStandIn() { m_server.reset(); }
    // The stand-in's scenario (see amazon_mws_server.py); read at every request.
    void Plan(const nlohmann::json& plan) { WriteWholeFile(Path("scenario.json"), plan.dump()); }
    std::string Host() const {
        return "127.0.0.1:" + std::to_string(m_server ? m_server->Port() : m_lastPort);
    }
    MwsSettings Settings() const;
    AmazonMWSSettings ControllerSettings() const;

    // Every request the stand-in got, in order.
    std::vector<nlohmann::json> Requests() const;
    // The actions, each request's problems checked: none may have any.
    std::vector<std::string> Actions() const;
    // The run-log lines of this thread since the test began, without indent.
    std::vector<std::string> LogLines() const;
    long LoggedTimes(const std::string& line) const {
        const std::vector<std::string> lines = LogLines();
        return std::count(lines.begin(), lines.end(), line);
    }
    void SetSetting(const char* subkey, const char* name, const std::string& value) {
        CRegistryKey().WriteString(RegKeyOrderProcessing, subkey, name, CString(value));
    }
    void SetSetting(const char* subkey, const char* name, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, subkey, name, value);
    }
    // Seconds the programs' pauses moved the clock since the test began.
    long PausedSeconds() const { return static_cast<long>(afx::NowTimeT() - kStart); }
    // For a test that reads the run list itself: this thread's lines go where the program sends them.
    void ReleaseLog() {
        m_toMemory.reset();
        m_listBox.reset();
    }
    // Called (under the fake pause's lock) at each pause, with the clock already moved on.
    void OnPause(std::function<void()> hook) { m_onPause = std::move(hook); }

    const std::string& CaFile() const { return m_ca->CaFile(); }

    // 2026-12-15 09:00:00 UTC.
    static constexpr std::time_t kStart = 1797325200;

    std::optional<FakeClock> m_clock;

private:
    std::optional<TestCertificateAuthority> m_ca;
    TestCertificateAuthority::ServerCertificate m_certificate;
    std::unique_ptr<LoopbackServer> m_server;
    int m_lastPort = 0;
    CMemoryListBox m_list;
    std::optional<CLogFile::ScopedListBox> m_listBox;
    CStringArray m_lines;
    std::optional<CLogFile::ScopedToMemory> m_toMemory;
    std::optional<FakeSleep> m_sleep;
    std::function<void()> m_onPause;
};

template <class Base> void AmazonStandInFixture<Base>::SetUp() {
    Base::SetUp();
    std::filesystem::create_directories(Path("tls"));
    m_ca.emplace(Path("tls"));
    m_certificate = m_ca->IssueServer("mws", {"IP:127.0.0.1"});
    m_listBox.emplace(g_Log, &m_list);
    m_toMemory.emplace(g_Log, m_lines);
    m_clock.emplace(2026, 12, 15, 9, 0, 0);
    m_sleep.emplace(
        [this](DWORD) {
            if (m_onPause)
                m_onPause();
        },
        &*m_clock);
    SetSetting(kMarketplaceSettingsSubkey, "CaFile", m_ca->CaFile());
    // Room for a loaded machine; a test of a request never answered sets its own short limit.
    SetSetting(kMarketplaceSettingsSubkey, "TotalLimitSeconds", 10);
    SetSetting("\\FNKD", "AmazonNumRetries", 3);
    Plan(nlohmann::json::object());
    StartStandIn();
}

template <class Base> void AmazonStandInFixture<Base>::TearDown() {
    m_server.reset();
    m_sleep.reset();
    m_clock.reset();
    m_toMemory.reset();
    m_listBox.reset();
    Base::TearDown();
}

template <class Base> void AmazonStandInFixture<Base>::StartStandIn() {
    m_server = std::make_unique<LoopbackServer>(
        "amazon_mws_server.py",
        std::vector<std::string>{"--cert", m_certificate.certificate, "--key", m_certificate.key, "--record",
                                 Path("requests.jsonl"), "--scenario", Path("scenario.json"), "--secret",
                                 kMwsSecret, "--access-key", kMwsAccessKey, "--seller", kMwsSellerId});
    m_lastPort = m_server->Port();
}

template <class Base> MwsSettings AmazonStandInFixture<Base>::Settings() const {
    MwsSettings settings;
    settings.host = Host();
    settings.sellerId = kMwsSellerId;
    settings.accessKeyId = kMwsAccessKey;
    settings.secretKey = kMwsSecret;
    settings.marketplaceIds = {kMwsMarketplace};
    return settings;
}

template <class Base> AmazonMWSSettings AmazonStandInFixture<Base>::ControllerSettings() const {
    AmazonMWSSettings settings;
    settings.host = Host();
    settings.sellerId = kMwsSellerId;
    settings.accessKeyId = kMwsAccessKey;
    settings.secretKey = kMwsSecret;
    settings.marketplaceIds = {kMwsMarketplace};
    settings.daysBack = 3;
    return settings;
}

template <class Base> std::vector<nlohmann::json> AmazonStandInFixture<Base>::Requests() const {
    std::vector<nlohmann::json> requests;
    std::ifstream in(Path("requests.jsonl"));
    std::string line;
    while (std::getline(in, line))
        requests.push_back(nlohmann::json::parse(line));
    return requests;
}

template <class Base> std::vector<std::string> AmazonStandInFixture<Base>::Actions() const {
    std::vector<std::string> actions;
    for (const nlohmann::json& request : Requests()) {
        EXPECT_TRUE(request["problems"].empty()) << request["action"] << ": " << request["problems"].dump();
        actions.push_back(request["action"]);
    }
    return actions;
}

template <class Base> std::vector<std::string> AmazonStandInFixture<Base>::LogLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < m_lines.GetSize(); ++i) {
        std::string line = m_lines[i].str();
        line.erase(0, line.find_first_not_of(' '));
        lines.push_back(line);
    }
    return lines;
}

using AmazonStandInTest = AmazonStandInFixture<SandboxTest>;

} // namespace vqtest
