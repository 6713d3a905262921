/*
 * Turns an HTML page into paper or a kept PDF by running other programs. PrintHtml offers the job
 * to the hook first; without one, RenderHtmlToPdf has Chromium write a PDF into a scratch folder,
 * and DeliverPdf copies it to the keep folder or hands it to lp. Each step reports its outcome as
 * an HtmlPrintResult, and a failed rendering ends the job before delivery. The helpers for
 * Chromium's program, switches and folders, the hook and the delivery also serve the renderer
 * session. The hook, guarded by a mutex, and an atomic count of Chromium starts are the only state
 * shared between calls.
 */
#include "Platform/Print/HtmlPrint.h"

#include "Platform/Print/PrintJobs.h"
#include "Platform/Print/RendererSession.h"

#include "Platform/Win/Process.h"
#include "Platform/Win/ScratchFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

namespace {

const char kSpooler[] = "lp";
// What Chromium's socket path adds to its scratch folder's parent: "/vq-print.<pid>.<n>.vq-scratch",
// our "/tmp" (its TMPDIR), then its own "/.org.chromium.Chromium.XXXXXX/SingletonSocket".
constexpr size_t kRendererSocketRoom = 34 + 4 + 30 + 16;

namespace fs = std::filesystem;

// Since stat follows symbolic links, a link to a file passes; a folder, a dangling link or a path
// that cannot be reached does not.
bool IsRegularFile(const CString& path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

bool IsNonEmptyFile(const CString& path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

// A relative path is taken from the current folder, and "." and ".." are folded by text alone:
// "out/../a.pdf" in /work gives "/work/a.pdf". The disk is not consulted, so the file need not
// exist yet.
CString AbsolutePath(const CString& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path.str()), error);
    return error ? FileNameArgument(path) : CString(absolute.lexically_normal().string());
}

HtmlPrintResult Failure(HtmlPrintFailure failure, long error) {
    HtmlPrintResult result;
    result.failure = failure;
    result.error = error;
    return result;
}

HtmlPrintResult TimedOut(const ProgramRun& run) {
    HtmlPrintResult result = Failure(HtmlPrintFailure::TimedOut, ETIMEDOUT);
    result.problem = run.Problem();
    return result;
}

// Only the last extension goes: "/tmp/order.v2.html" gives "order.v2". A path without a file name,
// such as one ending in "/", gives "document".
CString PageTitle(const CString& htmlFile) {
    std::string stem = fs::path(htmlFile.str()).stem().string();
    return stem.empty() ? CString("document") : CString(stem);
}

// Copies the PDF into the folder under the first free name; the copy refuses to replace a file,
// so two programs printing the same page at once keep both copies.
HtmlPrintResult KeepPdf(const CString& pdfFile, const CString& keepFolder, const CString& title) {
    std::error_code error;
    fs::create_directories(keepFolder.str(), error);
    if (error)
        return Failure(HtmlPrintFailure::KeepFailed, error.value());
    // With the title "order" the names tried are order.pdf, order-2.pdf and so on up to
    // order-9999.pdf; when all are taken the result is EEXIST.
    for (int number = 1; number < 10000; ++number) {
        CString name = title;
        if (number > 1)
            name.AppendFormat("-%d", number);
        CString target = keepFolder + "/" + name + ".pdf";
        // This check only saves a useless copy attempt. The copy below is what decides, since
        // another program may take the name in between.
        if (fs::exists(target.str(), error))
            continue;
        if (fs::copy_file(pdfFile.str(), target.str(), fs::copy_options::none, error)) {
            HtmlPrintResult result;
            result.pdfFile = target;
            return result;
        }
        // The name was taken after the check above, so the next number is tried. Other errors,
        // such as a full disk, would come back for each name and end the search.
        if (error != std::errc::file_exists)
            return Failure(HtmlPrintFailure::KeepFailed, error.value());
    }
    return Failure(HtmlPrintFailure::KeepFailed, EEXIST);
}

// A program's message as one line for the box and the log: line breaks, control characters and
// runs of blanks become one blank, and the ends are trimmed.
CString MessageLine(const CString& text) {
    CString line;
    bool blank = false;
    for (char ch : text.str()) {
        if (std::isspace(static_cast<unsigned char>(ch)) || std::iscntrl(static_cast<unsigned char>(ch))) {
            // A blank is only remembered here and written before the next visible character, so
            // trailing blanks vanish, and leading ones do not count while the line is empty. "lp:
            // error\n\n no printer\n" becomes "lp: error no printer".
            blank = !line.IsEmpty();
            continue;
        }
        if (blank)
            line += ' ';
        blank = false;
        line += ch;
    }
    return line;
}

std::mutex g_hookMutex;
HtmlPrintHook g_hook;
std::atomic<long> g_rendererStarts{0};

} // namespace

void CountRendererStart() {
    ++g_rendererStarts;
}

long GetRendererStartCount() {
    return g_rendererStarts.load();
}

HtmlPrintHook SetHtmlPrintHook(HtmlPrintHook hook) {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    HtmlPrintHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

bool IsPrintHookSet() {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return static_cast<bool>(g_hook);
}

bool SendToPrintHook(const CString& htmlFile, const CString& printer, const CString& keepFolder,
                     const CString& keepName, HtmlPrintResult& result) {
    HtmlPrintHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        // The hook is copied so that it runs without the lock: it may then call SetHtmlPrintHook
        // itself, which would otherwise lock the same mutex twice, and slow hooks do not hold up
        // other threads.
        hook = g_hook;
    }
    if (!hook)
        return false;
    HtmlPrintJob job{htmlFile, printer, keepFolder, CString(), keepName};
    std::ifstream in(htmlFile.str(), std::ios::binary);
    // A page that cannot be opened still goes to the hook, with empty text; the check for a
    // missing page comes only after the hook is passed by.
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        job.html = CString(text.str());
    }
    result = hook(job);
    return true;
}

CString FileUrlFromPath(const CString& path) {
    static const char kHex[] = "0123456789ABCDEF";
    CString url = "file://";
    for (unsigned char ch : path.str()) {
        bool plain = ch >= 0x80 || (ch > ' ' && ch < 0x7F && ch != '%' && ch != '#' && ch != '?' &&
                                    ch != '"' && ch != '\'' && ch != '<' && ch != '>' && ch != '\\');
        if (plain) {
            url += static_cast<char>(ch);
        } else {
            url += '%';
            url += kHex[ch >> 4];
            url += kHex[ch & 0x0F];
        }
    }
    return url;
}

HtmlPrintResult RenderHtmlToPdf(const CString& htmlFile, const CString& pdfFile,
                                const HtmlPrintLimits& limits) {
    // Chromium prints its error page, and reports success, for a page that is not there.
    if (!IsRegularFile(htmlFile))
        return Failure(HtmlPrintFailure::PageMissing, ENOENT);
    CScratchFolder profile("vq-print", RendererScratchParent());
    if (!profile.IsValid())
        return Failure(HtmlPrintFailure::RenderFailed, profile.Error());
    CString target = AbsolutePath(pdfFile);
    std::error_code ignored;
    // An older PDF at this path must go first, or the check after the run could take it for the
    // new one.
    fs::remove(target.str(), ignored);
    std::vector<CString> arguments = RendererOptions(profile / "profile");
    arguments.insert(arguments.end(), {
                                          "--no-pdf-header-footer",
                                          "--print-to-pdf=" + target,
                                          FileUrlFromPath(AbsolutePath(htmlFile)),
                                      });
    ProgramRun run = RunProgramAndWait(RendererProgram(), arguments, limits.rendererMs, CString(),
                                       RendererEnvironment(profile.Path()));
    if (run.end == ProgramRun::End::NotStarted)
        return Failure(HtmlPrintFailure::RendererMissing, run.error);
    // Counted once the program has started, so runs that time out or fail count too.
    CountRendererStart();
    int exitCode = run.exitCode;
    if (run.end == ProgramRun::End::TimedOut) {
        fs::remove(target.str(), ignored);
        return TimedOut(run);
    }
    // Exit code 0 alone is not enough: the PDF must also be there and hold something. If it does
    // not, the error is ENOENT, as there is no exit code to report.
    if (exitCode != 0 || !IsNonEmptyFile(target)) {
        // A PDF left by a failed run may be cut short: nobody should take it for the page.
        fs::remove(target.str(), ignored);
        return Failure(HtmlPrintFailure::RenderFailed, exitCode != 0 ? exitCode : ENOENT);
    }
    return HtmlPrintResult();
}

HtmlPrintResult PrintPdfFile(const CString& pdfFile, const CString& printer, const HtmlPrintLimits& limits) {
    std::vector<CString> arguments;
    if (!printer.IsEmpty()) {
        arguments.push_back("-d");
        arguments.push_back(printer);
    }
    // An absolute path never starts with "-", so lp cannot take the file for an option.
    arguments.push_back(AbsolutePath(pdfFile));
    // The error output is kept because lp's own message becomes the problem text when it refuses
    // the job.
    ProgramRun run = RunProgramKeepingErrors(kSpooler, arguments, limits.spoolerMs);
    if (run.end == ProgramRun::End::TimedOut)
        return TimedOut(run);
    if (run.end == ProgramRun::End::NotStarted) {
        HtmlPrintResult result = Failure(HtmlPrintFailure::PrinterFailed, run.error);
        result.problem = run.Problem();
        return result;
    }
    if (run.exitCode != 0) {
        HtmlPrintResult result = Failure(HtmlPrintFailure::PrinterFailed, run.exitCode);
        result.problem = MessageLine(run.errorOutput);
        return result;
    }
    return HtmlPrintResult();
}

HtmlPrintResult PrintHtml(const CString& htmlFile, const CString& printer, const CString& keepFolder,
                          const HtmlPrintLimits& limits, const CString& keepName) {
    HtmlPrintResult hooked;
    if (SendToPrintHook(htmlFile, printer, keepFolder, keepName, hooked))
        return hooked;
    // This folder holds the PDF and must last until DeliverPdf has returned; RenderHtmlToPdf makes
    // a second one for Chromium's profile.
    CScratchFolder scratch("vq-print");
    if (!scratch.IsValid())
        return Failure(HtmlPrintFailure::RenderFailed, scratch.Error());
    CString pdfFile = scratch / "document.pdf";
    HtmlPrintResult result = RenderHtmlToPdf(htmlFile, pdfFile, limits);
    if (!result.Succeeded())
        return result;
    return DeliverPdf(pdfFile, htmlFile, printer, keepFolder, limits, keepName);
}

HtmlPrintResult DeliverPdf(const CString& pdfFile, const CString& htmlFile, const CString& printer,
                           const CString& keepFolder, const HtmlPrintLimits& limits,
                           const CString& keepName) {
    // The keep folder wins even when a printer is named.
    if (!keepFolder.IsEmpty())
        return KeepPdf(pdfFile, keepFolder, keepName.IsEmpty() ? PageTitle(htmlFile) : keepName);
    // lp copies the file into the spooler before it returns, so the PDF may go afterwards.
    return PrintPdfFile(pdfFile, printer, limits);
}

CString RendererProgram() {
    static const char kLauncher[] = "/usr/bin/chromium";
    static const char kBrowser[] = "/usr/lib/chromium/chromium";
    const CString found = FindProgramOnPath("chromium");
    std::error_code error;
    // The browser is started directly only when the chromium on PATH is the same file as the
    // launcher, links included. A different chromium found first on PATH is therefore respected.
    if (!found.IsEmpty() && fs::equivalent(found.str(), kLauncher, error) && access(kBrowser, X_OK) == 0)
        return kBrowser;
    return "chromium";
}

std::vector<CString> RendererOptions(const CString& profileFolder) {
    return {
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--log-level=3",
        // A small /dev/shm (containers) would crash it; Debian's launcher says the same.
        "--disable-dev-shm-usage",
        // Tagging costs more than the page itself, and more the longer the document (a run's
        // batch file is one); paper has no use for it and the text is the same without.
        "--disable-pdf-tagging",
        "--user-data-dir=" + profileFolder,
    };
}

CString RendererScratchParent() {
    // The room adds up to 84 bytes, which leaves 23 of the 107 for the parent folder.
    return CScratchFolder::ShortParent(kRendererSocketRoom);
}

std::vector<CString> RendererEnvironment(const CString& scratchFolder) {
    // The "/tmp" here is counted in kRendererSocketRoom, so a longer name needs more room there.
    const CString folder = scratchFolder + "/tmp";
    std::error_code ignored;
    fs::create_directories(folder.str(), ignored);
    return {"TMPDIR=" + folder};
}

bool IsPrintablePage(const CString& htmlFile) {
    return IsRegularFile(htmlFile);
}

CString AbsolutePrintPath(const CString& path) {
    return AbsolutePath(path);
}
