#pragma once
// Courier pages served over HTTPS on 127.0.0.1 by the tests' HTTP server, its certificate from a
// CA of the test's own that the CA-file setting trusts, on a site database with a silent run log
// whose lines the test reads.
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Transfers/InternetGeneral.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"
#include "support/TestCertificates.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vqtest {

class CourierServerTest : public SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        std::filesystem::create_directories(Path("tls"));
        std::filesystem::create_directories(Path("pages"));
        m_ca.emplace(Path("tls"));
        m_certificate = m_ca->IssueServer("courier", {"IP:127.0.0.1"});
        m_server = StartServer(0);
        CRegistryKey().WriteString(RegKeyUtilities, "", kSettingCaFile, m_ca->CaFile().c_str());
        m_listBox.emplace(g_Log, &m_list);
        m_toMemory.emplace(g_Log, m_lines);
    }
    void TearDown() override {
        m_toMemory.reset();
        m_listBox.reset();
        m_server.reset();
        SiteDatabaseTest::TearDown();
    }

    // Another server over the same pages, every answer given only after the seconds.
    std::unique_ptr<LoopbackServer> StartServer(double answerAfter) const {
        return std::make_unique<LoopbackServer>(
            "http_server.py",
            std::vector<std::string>{"--root", Path("pages"), "--cert", m_certificate.certificate, "--key",
                                     m_certificate.key, "--answer-after", std::to_string(answerAfter),
                                     "--drip-record", Path("drip.txt")});
    }
    static std::string Base(const LoopbackServer& server) {
        return "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
    }
    std::string Base() const { return Base(*m_server); }

    void Page(const std::string& path, const std::string& text) {
        const std::string file = Path("pages/" + path);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        WriteWholeFile(file, text);
    }
    // The run-log lines since the last call, with their indent.
    std::vector<std::string> TakeLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < m_lines.GetSize(); ++i)
            lines.push_back(m_lines[i].str());
        m_lines.RemoveAll();
        return lines;
    }

private:
    std::optional<TestCertificateAuthority> m_ca;
    TestCertificateAuthority::ServerCertificate m_certificate;
    std::unique_ptr<LoopbackServer> m_server;
    CMemoryListBox m_list;
    std::optional<CLogFile::ScopedListBox> m_listBox;
    CStringArray m_lines;
    std::optional<CLogFile::ScopedToMemory> m_toMemory;
};

} // namespace vqtest
