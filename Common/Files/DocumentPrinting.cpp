/*
 * Sends finished HTML pages to a printer, a PDF folder or the desktop's program, and holds the
 * text helpers that fill such pages. PrintHtmlFile picks the way by its method number and runs it
 * inside RunReported; the folder and time limit settings are read anew for each rendered job.
 * Failures to print or open end in ShowProblem, while WriteDocumentFile writes its failures to the
 * log. The text helpers keep no state, but FindObjectById remembers its last hit in a global.
 */
#include "Common/Files/DocumentPrinting.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Exceptions.h"
#include "Platform/Afx/Time.h"
#include "Platform/Print/HtmlPrint.h"
#include "Platform/Print/RendererSession.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/Process.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

// Only a hint where to begin: the same index serves whatever array is passed next, so
// FindObjectById checks it against that array's size before use.
int g_nFindObjectIndex = 0;

namespace {

constexpr const char* kDocumentPrintingTitle = "WendleHelper Error";

const char kNeedRenderer[] = "You need to install the latest version of Chromium";
const char kOpener[] = "xdg-open";
// The choice's name is the printer boxes' own (kKeepAsPdfChoice, in the user-interface layer).
const char kNoPrinterHint[] = " This computer has no printer: documents can be kept as PDF files instead, "
                              "with \"Keep as PDF files in a folder\" as the printer in the order list's "
                              "Options (Tools, Options...).";
const char kLinkStart[] = "<link href=\"";
constexpr int kLinkStartLength = 12;
// The closing quote and the rest of the tag as the templates write it:
// `" rel="stylesheet" type="text/css">`.
constexpr int kLinkTailLength = 35;

void ShowProblem(const CString& text) {
    g_Log.Report(text, CString(), MB_OK | MB_ICONEXCLAMATION);
}

CString PrinterText(const CString& printer) {
    return printer.IsEmpty() ? CString("the default printer") : printer;
}

// A stored value of 0 or less gives the default, and 100000 is cut to 86400 seconds, so the result
// is at most 86,400,000 milliseconds.
DWORD TimeLimitMs(CRegistryKey& key, const char* value, long defaultSeconds) {
    // A day at most: anything longer is as good as no limit, and the milliseconds must fit.
    constexpr long kMostSeconds = 24 * 60 * 60;
    long seconds = key.ReadLong(RegKeyOrderProcessing, kPrintingSubkey, value, defaultSeconds);
    if (seconds < 1)
        seconds = defaultSeconds;
    return static_cast<DWORD>(std::min(seconds, kMostSeconds)) * 1000;
}

bool RenderAndPrint(const CString& htmlFile, const CString& printer, CRendererSession* session,
                    const CString& keepName) {
    CRegistryKey key;
    // An empty folder setting means a real printer. The same variable later decides whether a log
    // line is written and which destination the error text names.
    CString keepFolder = key.ReadString(RegKeyOrderProcessing, kPrintingSubkey, kPrintToFolderValue, "");
    HtmlPrintLimits limits;
    limits.rendererMs = TimeLimitMs(key, kRendererTimeLimitValue, kDefaultRendererTimeLimitSeconds);
    limits.spoolerMs = TimeLimitMs(key, kSpoolerTimeLimitValue, kDefaultSpoolerTimeLimitSeconds);
    HtmlPrintResult result = session ? session->Print(htmlFile, printer, ToSystemPath(keepFolder), limits, keepName)
                                     : PrintHtml(htmlFile, printer, ToSystemPath(keepFolder), limits, keepName);
    if (result.Succeeded()) {
        if (!keepFolder.IsEmpty())
            g_Log.WriteFileLine("Printed " + htmlFile + " to " + result.pdfFile, false);
        return true;
    }
    CString text;
    // The texts go from the most to the least specific: a missing renderer, the problem's own
    // text, then the bare error number when nothing better is known.
    if (result.failure == HtmlPrintFailure::RendererMissing)
        text = kNeedRenderer;
    else if (!result.problem.IsEmpty())
        text.Format("Can't print to %s (from %s). %s",
                    keepFolder.IsEmpty() ? PrinterText(printer) : keepFolder, htmlFile, result.problem);
    else
        text.Format("Can't print to %s (from %s). Error = %ld",
                    keepFolder.IsEmpty() ? PrinterText(printer) : keepFolder, htmlFile, result.error);
    // The hint fits only when the printing step failed and the desktop lists no printer; a failure
    // while rendering has another cause.
    if (result.failure == HtmlPrintFailure::PrinterFailed && CDesktop::Current().Printers().empty())
        text += kNoPrinterHint;
    ShowProblem(text);
    return false;
}

bool OpenInBrowser(const CString& htmlFile) {
    ProgramRun run = OpenWithDesktop(htmlFile, kOpenerTimeLimitMs);
    if (run.Opened())
        return true;
    // A program that never started has only a system error to show; one that ran and failed is
    // described by its exit code.
    long error = run.end == ProgramRun::End::NotStarted ? run.error : run.exitCode;
    CString text;
    text.Format("Can't print using %s %s. Error = %ld", kOpener, htmlFile, error);
    ShowProblem(text);
    return false;
}

// A style sheet named in a template is read from the program folder and nowhere else.
bool IsInsideProgramFolder(const CString& name) {
    // Converted first, so that the checks below see the separators of the system path.
    CString path = ToSystemPath(name);
    if (path.IsEmpty() || path[0] == '/')
        return false;
    int start = 0;
    while (start >= 0) {
        // Whole parts are compared: "css/../a.css" is refused, while "css/a..b.css" passes because
        // no part is exactly "..".
        CString part = path.Tokenize("/", start);
        if (part == "..")
            return false;
    }
    return true;
}

} // namespace

bool PrintHtmlFile(const CString& htmlFile, const CString& printer, int method) {
    return PrintHtmlFile(htmlFile, printer, method, nullptr);
}

bool PrintHtmlFile(const CString& htmlFile, const CString& printer, int method, CRendererSession* session,
                   const CString& keepName) {
    // Set only by a path that ran to its end, so an exception on the way leaves it false.
    bool printed = false;
    RunReported(kDocumentPrintingTitle, [&] {
        SetErrorStep(-1);
        if (method == PrintMethodRender)
            printed = RenderAndPrint(htmlFile, printer, session, keepName);
        else if (method == PrintMethodBrowser)
            printed = OpenInBrowser(htmlFile);
        else
            ShowProblem(kNeedRenderer);
    });
    return printed;
}

CString KeptPdfName(const CString& kind, const CTime& runTime) {
    // Dashes in the time: a colon is not allowed in a file name on every system the PDFs go to.
    return kind + " " + runTime.Format("%Y-%m-%d %H-%M-%S");
}

bool ShellOpenFile(const CString& file) {
    bool opened = false;
    RunReported(kDocumentPrintingTitle, [&] {
        SetErrorStep(-1);
        opened = OpenWithDesktop(file, kOpenerTimeLimitMs).Opened();
        if (!opened) {
            CString text;
            text.Format("Can't open %s", file);
            ShowProblem(text);
        }
    });
    return opened;
}

bool WriteDocumentFile(const CString& path, const CString& text) {
    int fd = ::open(ToSystemPath(path), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int error = errno;
    if (fd >= 0) {
        const char* data = text.GetString();
        size_t left = static_cast<size_t>(text.GetLength());
        while (left > 0) {
            // A write may take fewer bytes than asked, so the loop goes on from the first byte not
            // yet taken, and a signal that interrupts it costs only another try. Any other
            // failure, or a write of nothing, leaves bytes over and leads to the log line below.
            ssize_t written = ::write(fd, data, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            data += written;
            left -= static_cast<size_t>(written);
        }
        error = errno;
        bool closed = ::close(fd) == 0;
        if (left == 0 && closed)
            return true;
    }
    CFileException e(CFileException::ErrnoToException(error), error, path);
    char message[512] = "";
    e.GetErrorMessage(message, sizeof message);
    CString line;
    line.Format("%s - (Cause = %ld : OSError = %ld), %s", path, static_cast<long>(e.m_cause),
                static_cast<long>(e.m_lOsError), message);
    g_Log.WriteFileLine(line, true);
    return false;
}

void InlineCssLinks(CString& html) {
    int start = html.Find(kLinkStart);
    while (start >= 0) {
        int close = html.Find('"', start + kLinkStartLength);
        if (close < 0)
            break;
        // With the link at 100 and the name "a.css" the closing quote is at 117: the link is 17 +
        // 35 = 52 characters long and the name 117 - 100 - 12 = 5. The tail length is fixed, so a
        // tag with other attributes or spacing would be cut at the wrong place.
        CString link = html.Mid(start, close - start + kLinkTailLength);
        CString name = html.Mid(start + kLinkStartLength, close - start - kLinkStartLength);
        CString css = IsInsideProgramFolder(name) ? ReadFileText(GetProgramPath(name)) : CString();
        // Without style text the tag stays as it is, and the search goes on from its closing quote
        // so that the same tag is not found again.
        int next = close;
        if (!css.IsEmpty()) {
            CString style = "<style type=\"text/css\">\r\n" + css + "\r\n</style>";
            html.Replace(link, style);
            // A style sheet that holds its own link text would otherwise be inlined forever.
            next = start + style.GetLength();
        }
        start = html.Find(kLinkStart, next);
    }
}

int GetFileKind(const CString& fileName) {
    int dot = fileName.ReverseFind('.');
    if (dot < 0)
        return FileKindOther;
    CString extension = fileName.Mid(dot + 1);
    extension.MakeUpper();
    // The brackets make the match cover the whole extension: "JP" becomes "[JP]", which is not in
    // the list, although "JP" alone would be found inside "[JPG]".
    CString bracketed = "[" + extension + "]";
    if (CString("[JPG][JPEG][PNG][GIF]").Find(bracketed) >= 0)
        return FileKindImage;
    if (CString("[TXT][HTM][HTML]").Find(bracketed) >= 0)
        return FileKindText;
    return FileKindOther;
}

CString PathToFileUrl(const CString& path) {
    if (path.GetLength() >= 2 && path[0] == '/' && GetFileKind(path) == FileKindImage)
        return FileUrlFromPath(path);
    return path;
}

void ReplaceDateMacros(CString& text) {
    // One clock reading serves both macros, so the two dates agree even around midnight.
    CTime now = CTime::GetCurrentTime();
    text.Replace("[%DATE%]", now.Format("%d/%m/%Y"));
    text.Replace("[%DATETIME%]", now.Format("%d/%m/%Y %H:%M"));
}

CString FormatWithDashGroups(const CString& text) {
    CString rest = text;
    CString groups;
    // For 123456789 the first cut leaves 12345 and "-6789", the second 1 and "-2345-6789". The
    // test for more than four characters keeps 12345678 at 1234-5678, without a leading dash.
    for (int cut = 0; cut < 2 && rest.GetLength() > 4; ++cut) {
        groups = "-" + rest.Right(4) + groups;
        rest = rest.Left(rest.GetLength() - 4);
    }
    return rest + groups;
}

CString JoinNonEmptyWithSpaces(const CString& a, const CString& b, const CString& c, const CString& d) {
    CString text = a;
    if (!b.IsEmpty())
        text += " " + b;
    // Left out only when it equals b exactly; d is not compared with the others.
    if (!c.IsEmpty() && c != b)
        text += " " + c;
    if (!d.IsEmpty())
        text += " " + d;
    return text;
}

void ReplaceIndexedMacro(CString& text, const CString& macro, long index, const CString& value) {
    CString name;
    // The doubled percent sign prints one: macro "[%X" with index 3 looks for "[%X#3#%]". The "#"
    // after the number keeps index 1 from matching inside index 12.
    name.Format("%s#%ld#%%]", macro, index);
    text.Replace(name, value);
}

bool CountryInList(const CString& country, const CString& list) {
    CString entries = list.IsEmpty() ? CString(kDefaultCountryList) : list;
    // Only the country is upper-cased, so entries have to be stored in capitals to match.
    CString upper = country;
    upper.MakeUpper();
    int start = 0;
    while (start < entries.GetLength()) {
        int hash = entries.Find('#', start);
        int end = hash < 0 ? entries.GetLength() : hash;
        CString entry = entries.Mid(start, end - start);
        // An empty entry ("##", or a list starting with "#") is contained in every text and
        // would let every country in.
        if (!entry.IsEmpty() && upper.Find(entry) >= 0)
            return true;
        // Steps past the "#": "UK#USA#" gives the entries at 0 to 2 and 3 to 6, then start reaches
        // the length 7 and the loop ends, so the final "#" adds no entry.
        start = end + 1;
    }
    return false;
}

void* FindObjectById(const CPtrArray& objects, long id) {
    int count = objects.GetSize();
    if (count == 0)
        return nullptr;
    int index = g_nFindObjectIndex >= 0 && g_nFindObjectIndex < count ? g_nFindObjectIndex : 0;
    // Visits each place at most once and wraps at the end: with five objects and a hint of 3 the
    // order is 3, 4, 0, 1, 2.
    for (int step = 0; step < count; ++step, index = (index + 1) % count) {
        void* object = objects[index];
        if (!object)
            continue;
        std::int32_t objectId;
        // The pointers are untyped, so the caller must pass objects that begin with their id in
        // four bytes; nothing here can check it.
        std::memcpy(&objectId, object, sizeof objectId);
        if (objectId == id) {
            g_nFindObjectIndex = index;
            return object;
        }
    }
    return nullptr;
}
