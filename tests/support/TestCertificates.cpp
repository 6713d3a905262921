/*
 * Makes a certificate authority and server certificates by running openssl. OpenSsl builds the
 * part of the command both kinds share, with a new key and a two-day life; Run adds the rest and
 * turns a failure into an exception. The constructor must have written the CA's two files before
 * IssueServer can sign with them.
 */
#include "support/TestCertificates.h"

#include "support/RunProgram.h"
#include "support/Sandbox.h"

#include <stdexcept>

namespace vqtest {

namespace {

// Elliptic-curve keys: made in a few milliseconds where RSA keys would slow every TLS test.
std::vector<std::string> OpenSsl(const std::vector<std::string>& command, const std::string& keyFile) {
    std::vector<std::string> args = {"openssl"};
    args.insert(args.end(), command.begin(), command.end());
    // -nodes leaves the key without a pass phrase, so openssl does not stop to ask for one.
    args.insert(args.end(), {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                             keyFile, "-days", "2"});
    return args;
}

void Run(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    ProgramResult result = RunProgram(args);
    if (result.exitCode != 0)
        throw std::runtime_error("openssl failed: " + result.output);
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::string& folder, const std::string& file,
                                                   const std::string& commonName)
    : m_folder(folder), m_caFile(folder + "/" + file + ".pem"), m_caKey(folder + "/" + file + ".key") {
    Run(OpenSsl({"req", "-x509"}, m_caKey), {"-out", m_caFile, "-subj", "/CN=" + commonName});
}

TestCertificateAuthority::ServerCertificate
TestCertificateAuthority::IssueServer(const std::string& file, const std::vector<std::string>& names) const {
    // The file name must differ from the CA's own, or the new key and certificate would overwrite
    // the files that sign them.
    ServerCertificate issued{m_folder + "/" + file + ".pem", m_folder + "/" + file + ".key"};
    std::string alternatives;
    for (const std::string& name : names)
        alternatives += (alternatives.empty() ? "" : ",") + name;
    // The common name is the first name without its prefix: "DNS:localhost" and "DNS:shop.test"
    // give the common name localhost and the alternatives "DNS:localhost,DNS:shop.test". A name
    // without a colon is taken whole, since npos + 1 is 0.
    const std::string commonName =
        names.empty() ? "server" : names.front().substr(names.front().find(':') + 1);
    // One step: OpenSSL 3's req signs with another CA and takes the names as an extension.
    Run(OpenSsl({"req", "-x509"}, issued.key),
        {"-out", issued.certificate, "-subj", "/CN=" + commonName, "-CA", m_caFile, "-CAkey", m_caKey,
         "-addext", "subjectAltName=" + alternatives, "-addext", "basicConstraints=critical,CA:FALSE"});
    return issued;
}

} // namespace vqtest
