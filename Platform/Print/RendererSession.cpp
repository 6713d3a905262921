#include "Platform/Print/RendererSession.h"

#include "Platform/Afx/WhileWaiting.h"
#include "Platform/Print/PrintJobs.h"
#include "Platform/Win/Process.h"
#include "Platform/Win/ScratchFolder.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using SteadyClock = std::chrono::steady_clock;

// Chromium reads its DevTools messages from fd 3 and writes them to fd 4.
constexpr int kRendererReadFd = 3;
constexpr int kRendererWriteFd = 4;
// How long a closing renderer may take before it is killed.
constexpr auto kCloseGrace = std::chrono::seconds(3);
// Between SIGTERM and SIGKILL for a renderer that is stopped.
constexpr auto kEndGrace = std::chrono::seconds(2);
// The bytes of a PDF asked for at a time.
constexpr long kStreamChunk = 1 << 20;

HtmlPrintResult SessionFailure(HtmlPrintFailure failure, long error, const CString& problem = CString()) {
    HtmlPrintResult result;
    result.failure = failure;
    result.error = error;
    result.problem = problem;
    return result;
}

bool DecodeBase64(const std::string& text, std::string& bytes) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int table[256];
    std::fill(std::begin(table), std::end(table), -1);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3);
    unsigned value = 0;
    int bits = 0;
    for (unsigned char ch : text) {
        if (ch == '=')
            break;
        int digit = table[ch];
        if (digit < 0)
            return false;
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return true;
}

} // namespace

// One running Chromium and the DevTools conversation with it.
class CRendererSession::Renderer {
public:
    enum class Outcome { Answered, Refused, TimedOut, Lost };

    ~Renderer() { Stop(true); }

    // Starts Chromium with its profile in a scratch folder; the errno when it cannot start.
    int Start() {
        if (!m_profile.IsValid())
            return m_profile.Error();
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            return errno;
        // Above the fds the child is given, so its dup2 calls cannot overwrite one another.
        int ours = fcntl(pair[0], F_DUPFD_CLOEXEC, 10);
        int theirs = fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
        close(pair[0]);
        close(pair[1]);
        if (ours < 0 || theirs < 0) {
            int error = errno;
            if (ours >= 0)
                close(ours);
            if (theirs >= 0)
                close(theirs);
            return error;
        }
        const CString program = RendererProgram();
        std::vector<CString> texts = {program};
        for (const CString& option : RendererOptions(m_profile / "profile"))
            texts.push_back(option);
        texts.push_back("--remote-debugging-pipe");
        texts.push_back("about:blank");
        std::vector<char*> argv;
        for (CString& text : texts)
            argv.push_back(const_cast<char*>(text.GetString()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, theirs, kRendererReadFd);
        posix_spawn_file_actions_adddup2(&actions, theirs, kRendererWriteFd);
        posix_spawn_file_actions_addclosefrom_np(&actions, kRendererWriteFd + 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A group of its own, so stopping it ends its helper processes too.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | ResetChildSignals(attributes));
        std::vector<std::string> environment = EnvironmentWith(RendererEnvironment(m_profile.Path()));
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        int error = posix_spawnp(&pid, program, &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(theirs);
        if (error != 0) {
            close(ours);
            return error;
        }
        m_pid = pid;
        m_fd = ours;
        CountRendererStart();
        return 0;
    }

    bool IsLost() const { return m_lost; }

    // The one tab every job of this renderer is printed in, opened by the first job.
    Outcome OpenTab(SteadyClock::time_point deadline) {
        if (!m_sessionId.empty())
            return Outcome::Answered;
        json answer;
        Outcome outcome = CallBrowser("Target.createTarget", {{"url", "about:blank"}}, deadline, answer);
        std::string targetId =
            outcome == Outcome::Answered ? answer.value("/result/targetId"_json_pointer, "") : "";
        if (outcome == Outcome::Answered && !targetId.empty())
            outcome = CallBrowser("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}},
                                  deadline, answer);
        std::string sessionId =
            outcome == Outcome::Answered ? answer.value("/result/sessionId"_json_pointer, "") : "";
        if (outcome == Outcome::Answered && sessionId.empty())
            return Outcome::Refused;
        m_sessionId = sessionId;
        if (outcome == Outcome::Answered)
            outcome = Call("Page.enable", json::object(), deadline, answer);
        // Lifecycle events carry the loader, so a late event of an earlier page is not taken for this one.
        if (outcome == Outcome::Answered)
            outcome = Call("Page.setLifecycleEventsEnabled", {{"enabled", true}}, deadline, answer);
        if (outcome != Outcome::Answered)
            m_sessionId.clear();
        return outcome;
    }

    // A command to the tab.
    Outcome Call(const std::string& method, const json& params, SteadyClock::time_point deadline,
                 json& answer) {
        return Send(method, params, m_sessionId, deadline, answer);
    }

    Outcome CallBrowser(const std::string& method, const json& params, SteadyClock::time_point deadline,
                        json& answer) {
        return Send(method, params, "", deadline, answer);
    }

    // Sends the command and waits for its answer until the deadline; events met meanwhile are noted.
    Outcome Send(const std::string& method, const json& params, const std::string& sessionId,
                 SteadyClock::time_point deadline, json& answer) {
        long id = ++m_lastId;
        json message = {{"id", id}, {"method", method}, {"params", params}};
        if (!sessionId.empty())
            message["sessionId"] = sessionId;
        std::string text = message.dump();
        text.push_back('\0');
        if (!SendText(text))
            return Outcome::Lost;
        for (;;) {
            json next;
            Outcome outcome = Receive(deadline, next);
            if (outcome != Outcome::Answered)
                return outcome;
            if (next.contains("id") && next["id"] == id) {
                answer = std::move(next);
                return Outcome::Answered;
            }
        }
    }

    // Waits until the page of the loader has fired its load event.
    Outcome WaitForLoad(const std::string& loaderId, SteadyClock::time_point deadline) {
        while (m_loaded.count(loaderId) == 0) {
            json next;
            Outcome outcome = Receive(deadline, next);
            if (outcome != Outcome::Answered)
                return outcome;
        }
        return Outcome::Answered;
    }

    void ForgetLoads() { m_loaded.clear(); }

    // Asks the renderer to close and waits a little; kills its process group when it stays, or
    // straight away when asked not to wait.
    void Stop(bool politely) {
        if (m_pid <= 0)
            return;
        if (politely && !m_lost) {
            std::string text = json{{"id", ++m_lastId}, {"method", "Browser.close"}}.dump();
            text.push_back('\0');
            SendText(text);
        }
        if (!politely || m_lost || !WaitUntilEnded(m_pid, SteadyClock::now() + kCloseGrace)) {
            kill(-m_pid, SIGTERM);
            WaitUntilEnded(m_pid, SteadyClock::now() + kEndGrace);
        }
        // Helpers of its group may stay behind the leader.
        kill(-m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        m_lost = true;
    }

private:
    bool SendText(const std::string& text) {
        size_t sent = 0;
        while (sent < text.size()) {
            // MSG_NOSIGNAL: a renderer that died gives EPIPE, not the end of this program.
            ssize_t count = send(m_fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                m_lost = true;
                return false;
            }
            sent += static_cast<size_t>(count);
        }
        return true;
    }

    // The next whole message, or the deadline, or the end of the connection.
    Outcome Receive(SteadyClock::time_point deadline, json& message) {
        for (;;) {
            // A PDF comes as one message of many megabytes: only what arrived since the last look
            // is searched for its end, or each chunk would search the whole message again.
            size_t end = m_buffer.find('\0', m_searched);
            if (end != std::string::npos) {
                message =
                    json::parse(m_buffer.begin(), m_buffer.begin() + static_cast<long>(end), nullptr, false);
                m_buffer.erase(0, end + 1);
                m_searched = 0;
                if (message.is_discarded())
                    continue;
                Note(message);
                return Outcome::Answered;
            }
            m_searched = m_buffer.size();
            if (m_lost)
                return Outcome::Lost;
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
            if (left <= 0)
                return Outcome::TimedOut;
            int polled = afx::PollOneSlice(m_fd, POLLIN, left);
            if (polled < 0 && errno != EINTR) {
                m_lost = true;
                continue;
            }
            if (polled <= 0)
                continue;
            char chunk[65536];
            ssize_t count = recv(m_fd, chunk, sizeof chunk, 0);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (count <= 0) {
                m_lost = true;
                continue;
            }
            m_buffer.append(chunk, static_cast<size_t>(count));
        }
    }

    void Note(const json& message) {
        if (!message.contains("method"))
            return;
        const std::string method = message.value("method", "");
        if (method == "Page.lifecycleEvent") {
            const json& params = message["params"];
            if (params.value("name", "") == "load")
                m_loaded.insert(params.value("loaderId", ""));
        }
    }

    CScratchFolder m_profile{"vq-print", RendererScratchParent()};
    pid_t m_pid = -1;
    int m_fd = -1;
    bool m_lost = false;
    long m_lastId = 0;
    std::string m_buffer;
    // How much of m_buffer is known to hold no message end.
    size_t m_searched = 0;
    std::set<std::string> m_loaded;
    std::string m_sessionId;
};

CRendererSession::CRendererSession() = default;
CRendererSession::~CRendererSession() = default;

void CRendererSession::Prepare() {
    if (IsRunning() || IsPrintHookSet())
        return;
    auto renderer = std::make_unique<Renderer>();
    if (renderer->Start() == 0)
        m_renderer = std::move(renderer);
}

bool CRendererSession::IsRunning() const {
    return m_renderer && !m_renderer->IsLost();
}

void CRendererSession::Close() {
    m_renderer.reset();
}

HtmlPrintResult CRendererSession::Print(const CString& htmlFile, const CString& printer,
                                        const CString& keepFolder, const HtmlPrintLimits& limits,
                                        const CString& keepName) {
    HtmlPrintResult hooked;
    if (SendToPrintHook(htmlFile, printer, keepFolder, keepName, hooked))
        return hooked;
    // Chromium prints its error page, and reports success, for a page that is not there.
    if (!IsPrintablePage(htmlFile))
        return SessionFailure(HtmlPrintFailure::PageMissing, ENOENT);
    CScratchFolder scratch("vq-print");
    if (!scratch.IsValid())
        return SessionFailure(HtmlPrintFailure::RenderFailed, scratch.Error());
    CString pdfFile = scratch / "document.pdf";
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(limits.rendererMs);
    HtmlPrintResult result = Render(AbsolutePrintPath(htmlFile), pdfFile, deadline, limits.rendererMs);
    if (!result.Succeeded())
        return result;
    return DeliverPdf(pdfFile, htmlFile, printer, keepFolder, limits, keepName);
}

HtmlPrintResult CRendererSession::Render(const CString& htmlFile, const CString& pdfFile,
                                         std::chrono::steady_clock::time_point deadline, DWORD limitMs) {
    using Outcome = Renderer::Outcome;
    Outcome outcome = Outcome::Lost;
    // A renderer that went away between jobs is started again once for this job.
    for (int attempt = 0; attempt < 2 && outcome == Outcome::Lost; ++attempt) {
        bool fresh = false;
        if (!m_renderer || m_renderer->IsLost()) {
            m_renderer.reset();
            auto renderer = std::make_unique<Renderer>();
            if (int error = renderer->Start())
                return SessionFailure(HtmlPrintFailure::RendererMissing, error);
            m_renderer = std::move(renderer);
            fresh = true;
        }
        outcome = m_renderer->OpenTab(deadline);
        if (fresh)
            break;
    }
    Renderer& renderer = *m_renderer;
    json answer;
    std::string stream;
    CString problem;
    std::string loaderId;
    if (outcome == Outcome::Answered) {
        renderer.ForgetLoads();
        outcome =
            renderer.Call("Page.navigate", {{"url", FileUrlFromPath(htmlFile).str()}}, deadline, answer);
        if (outcome == Outcome::Answered) {
            loaderId = answer.value("/result/loaderId"_json_pointer, "");
            problem = answer.value("/result/errorText"_json_pointer, "").c_str();
        }
    }
    if (outcome == Outcome::Answered && !loaderId.empty() && problem.IsEmpty())
        outcome = renderer.WaitForLoad(loaderId, deadline);
    if (outcome == Outcome::Answered && !loaderId.empty() && problem.IsEmpty()) {
        // Untagged, as the renderer's options say. As a stream, so a long job's PDF is never one
        // message held whole on either side.
        json params = {{"printBackground", true},
                       {"preferCSSPageSize", true},
                       {"displayHeaderFooter", false},
                       {"generateTaggedPDF", false},
                       {"transferMode", "ReturnAsStream"}};
        outcome = renderer.Call("Page.printToPDF", params, deadline, answer);
        if (outcome == Outcome::Answered)
            stream = answer.value("/result/stream"_json_pointer, "");
    }
    bool copied = false;
    long long size = 0;
    if (outcome == Outcome::Answered && !stream.empty()) {
        std::ofstream out(pdfFile.str(), std::ios::binary | std::ios::trunc);
        std::string bytes;
        while (outcome == Outcome::Answered) {
            outcome =
                renderer.Call("IO.read", {{"handle", stream}, {"size", kStreamChunk}}, deadline, answer);
            if (outcome != Outcome::Answered || !answer.contains("result"))
                break;
            const json& result = answer["result"];
            const std::string data = result.value("data", "");
            if (result.value("base64Encoded", false)) {
                if (!DecodeBase64(data, bytes))
                    break;
            } else {
                bytes = data;
            }
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            size += static_cast<long long>(bytes.size());
            if (result.value("eof", true)) {
                copied = true;
                break;
            }
        }
        out.close();
        if (!out)
            copied = false;
        if (outcome == Outcome::Answered)
            outcome = renderer.Call("IO.close", {{"handle", stream}}, deadline, answer);
    }
    if (outcome == Outcome::TimedOut) {
        // Whatever the page waits for, it holds the renderer: stop it, the next job starts another.
        m_renderer->Stop(false);
        m_renderer.reset();
        // Said as for a renderer run on its own that outlived its limit.
        ProgramRun run;
        run.program = "chromium";
        run.timeLimitMs = limitMs;
        run.end = ProgramRun::End::TimedOut;
        return SessionFailure(HtmlPrintFailure::TimedOut, ETIMEDOUT, run.Problem());
    }
    if (outcome == Outcome::Lost) {
        m_renderer.reset();
        return SessionFailure(HtmlPrintFailure::RenderFailed, EPIPE, "chromium ended while printing");
    }
    if (!copied || size == 0)
        return SessionFailure(HtmlPrintFailure::RenderFailed, stream.empty() ? ENOENT : EIO, problem);
    return HtmlPrintResult();
}
