#pragma once
// The one way tests start a real server on 127.0.0.1: a Python script of tests/support/servers
// run by the system's Python, on a port it picks and reports; stopped when the object goes.
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vqtest {

class LoopbackServer {
public:
    // script: a file name in tests/support/servers; args are passed as they are. Throws when the
    // server does not report its port within ten seconds.
    LoopbackServer(const std::string& script, const std::vector<std::string>& args);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return m_port; }

    // The Debian packages the servers need (Python and pyftpdlib) are installed.
    static bool FtpAvailable();
    // And aiosmtpd for the SMTP server.
    static bool SmtpAvailable();

private:
    void Stop();

    pid_t m_pid = 0;
    int m_port = 0;
    std::string m_portFile;
};

// An FTP server for the user "orders" with the password "secret" over the root folder; every
// command it receives (without the password) is appended to commandLog. slowCommand, when given,
// is answered only after slowSeconds.
std::unique_ptr<LoopbackServer> StartFtpServer(const std::string& root, const std::string& commandLog,
                                               const std::string& slowCommand = "", double slowSeconds = 0);

// The SMTP server of smtp_server.py; see there for the modes.
struct SmtpServerOptions {
    std::string mode = "plain"; // plain, starttls, implicit, greet554, silent
    std::string certificate;    // PEM files for starttls and implicit
    std::string key;
    std::string user; // empty: no login asked for
    std::string password;
    std::string ntHash;     // hex, for NTLM logins
    std::string mailFolder; // <n>.eml and <n>.env per delivered message
    std::string commandLog; // the verb of every command, one a line
    std::vector<std::string> refusedRecipients;
    std::vector<std::string> onlyMechanisms; // login mechanisms offered; empty: all
};
std::unique_ptr<LoopbackServer> StartSmtpServer(const SmtpServerOptions& options);

// One SMTP connection played from a script (scripted_smtp.py); what the client sends is appended
// to recordFile line by line.
std::unique_ptr<LoopbackServer> StartScriptedSmtpServer(const std::string& scriptFile,
                                                        const std::string& recordFile);

} // namespace vqtest
