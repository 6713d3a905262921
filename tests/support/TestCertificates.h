#pragma once
// A certificate authority made for one test by Debian's openssl program, and the server
// certificates it signs: what the TLS tests trust (or refuse) in place of a real CA.
#include <string>
#include <vector>

namespace vqtest {

class TestCertificateAuthority {
public:
    // Writes <file>.pem and <file>.key (e.g. "ca") into folder; throws when openssl fails.
    TestCertificateAuthority(const std::string& folder, const std::string& file = "ca",
                             const std::string& commonName = "Test CA");

    // The CA's certificate: the file a client is told to trust.
    const std::string& CaFile() const { return m_caFile; }

    struct ServerCertificate {
        std::string certificate; // PEM file
        std::string key;         // PEM file, no pass phrase
    };
    // A server certificate signed by this CA for names, each "DNS:<name>" or "IP:<address>",
    // written as <file>.pem and <file>.key into the CA's folder.
    ServerCertificate IssueServer(const std::string& file, const std::vector<std::string>& names) const;

private:
    std::string m_folder;
    std::string m_caFile;
    std::string m_caKey;
};

} // namespace vqtest
