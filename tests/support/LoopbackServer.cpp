/*
 * Runs a Python script as a child process and learns its port through a file in a fresh temporary
 * folder. The constructor spawns the script, then polls that file until it holds a positive port,
 * the child exits or ten seconds pass. Stop ends the child and removes the folder, both on a
 * failed start and in the destructor. The Start functions only turn their parameters into the
 * script's command line.
 */
#include "support/LoopbackServer.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vqtest {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::string ServersFolder() {
    // Built from this source file's path at compile time, so the source tree must still be there
    // when the tests run.
    return (std::filesystem::path(__FILE__).parent_path() / "servers").string();
}

} // namespace

bool LoopbackServer::FtpAvailable() {
    return std::filesystem::exists(kPython) &&
           std::filesystem::exists("/usr/lib/python3/dist-packages/pyftpdlib");
}

bool LoopbackServer::SmtpAvailable() {
    return std::filesystem::exists(kPython) &&
           std::filesystem::exists("/usr/lib/python3/dist-packages/aiosmtpd");
}

LoopbackServer::LoopbackServer(const std::string& script, const std::vector<std::string>& args) {
    // mkdtemp writes the chosen name over the X's, hence an array and not a pointer to a literal.
    char folder[] = "/tmp/vqserver-XXXXXX";
    if (!mkdtemp(folder))
        throw std::runtime_error("no folder for the port file");
    m_portFile = std::string(folder) + "/port";

    std::vector<std::string> all = {kPython, ServersFolder() + "/" + script, "--port-file", m_portFile};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must not change or grow before the spawn.
    for (auto& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, kPython, nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + script);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(m_portFile);
        // Fails while the file is missing or still empty, and the loop then tries again after 20
        // ms.
        if (in >> m_port && m_port > 0)
            return;
        int status = 0;
        // WNOHANG only looks: an exited child is reaped here, and clearing m_pid keeps Stop from
        // signalling a process id that may since belong to another process.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The destructor does not run for an object whose constructor throws, so the clean-up has to
    // happen here.
    Stop();
    throw std::runtime_error(script + " did not start");
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        int status = 0;
        // Reaps the killed child, which would otherwise stay a zombie until the tests end.
        waitpid(m_pid, &status, 0);
        m_pid = 0;
    }
    if (!m_portFile.empty()) {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, as the destructor
        // comes through here.
        std::filesystem::remove_all(std::filesystem::path(m_portFile).parent_path(), ec);
        m_portFile.clear();
    }
}

std::unique_ptr<LoopbackServer> StartFtpServer(const std::string& root, const std::string& commandLog,
                                               const std::string& slowCommand, double slowSeconds) {
    return std::make_unique<LoopbackServer>(
        "ftp_server.py", std::vector<std::string>{"--root", root, "--user", "orders", "--password", "secret",
                                                  "--command-log", commandLog, "--slow-command", slowCommand,
                                                  "--slow-seconds", std::to_string(slowSeconds)});
}

std::unique_ptr<LoopbackServer> StartSmtpServer(const SmtpServerOptions& options) {
    std::vector<std::string> args = {
        "--mode",        options.mode,       "--cert",        options.certificate,
        "--key",         options.key,        "--user",        options.user,
        "--password",    options.password,   "--nt-hash",     options.ntHash,
        "--mail-folder", options.mailFolder, "--command-log", options.commandLog};
    // The flag is repeated for each value: two refused addresses give --refuse, the first,
    // --refuse, the second.
    for (const auto& address : options.refusedRecipients) {
        args.push_back("--refuse");
        args.push_back(address);
    }
    for (const auto& mechanism : options.onlyMechanisms) {
        args.push_back("--only-auth");
        args.push_back(mechanism);
    }
    return std::make_unique<LoopbackServer>("smtp_server.py", args);
}

std::unique_ptr<LoopbackServer> StartScriptedSmtpServer(const std::string& scriptFile,
                                                        const std::string& recordFile) {
    return std::make_unique<LoopbackServer>(
        "scripted_smtp.py", std::vector<std::string>{"--script", scriptFile, "--record", recordFile});
}

} // namespace vqtest
