#pragma once
// Printing an HTML page without showing it: headless Chromium renders the page to a PDF, and
// CUPS's lp sends the PDF to a printer. A keep folder takes the PDF instead of a printer, which
// is how a machine without printers (and a test) sees what was printed.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <functional>

enum class HtmlPrintFailure {
    None,
    PageMissing,     // the HTML file is not there
    RendererMissing, // chromium could not be started
    RenderFailed,    // chromium ran but left no PDF
    PrinterFailed,   // lp could not be started or refused the job
    KeepFailed,      // the PDF could not be put into the keep folder
    TimedOut,        // chromium or lp ran past its time limit and was stopped
};

// How long the renderer and the spooler may run: a hung one must not hold up an unattended run.
struct HtmlPrintLimits {
    DWORD rendererMs = 120000;
    DWORD spoolerMs = 60000;
};

struct HtmlPrintResult {
    HtmlPrintFailure failure = HtmlPrintFailure::None;
    // The errno or exit code behind the failure.
    long error = 0;
    // Where the PDF was kept, when a keep folder was given.
    CString pdfFile;
    // For TimedOut: which program ran out of time, and its limit. For PrinterFailed: what lp said
    // (empty when it said nothing).
    CString problem;

    bool Succeeded() const { return failure == HtmlPrintFailure::None; }
};

// "file://" and the absolute path, with the characters that would end or change a URL (or the
// HTML attribute it is written into) percent-encoded.
CString FileUrlFromPath(const CString& path);

// Renders the page into pdfFile. Chromium takes one page per start (about two seconds, most of
// it start-up), each with a user-data folder of its own that is removed afterwards.
HtmlPrintResult RenderHtmlToPdf(const CString& htmlFile, const CString& pdfFile,
                                const HtmlPrintLimits& limits = HtmlPrintLimits());

// Sends the PDF to the printer through lp; an empty name takes the system's default printer.
HtmlPrintResult PrintPdfFile(const CString& pdfFile, const CString& printer,
                             const HtmlPrintLimits& limits = HtmlPrintLimits());

// Renders the page and prints it, or, when keepFolder is not empty, keeps the PDF there as
// keepName (the page's name when empty) with ".pdf" (with "-2", "-3", ... when that name is
// taken; a kept PDF is never replaced) and prints nothing.
HtmlPrintResult PrintHtml(const CString& htmlFile, const CString& printer, const CString& keepFolder,
                          const HtmlPrintLimits& limits = HtmlPrintLimits(),
                          const CString& keepName = CString());

// A print job as a hook sees it: the page's text is read when the job is printed.
struct HtmlPrintJob {
    CString htmlFile;
    CString printer;
    CString keepFolder;
    CString html;
    // The name the PDF is kept under; empty for the page's name.
    CString keepName;
};
using HtmlPrintHook = std::function<HtmlPrintResult(const HtmlPrintJob&)>;

// While a hook is set, every job (PrintHtml's and every renderer session's) goes to it instead of
// Chromium and lp, so a test can see what would have been printed. Returns the previous hook; an
// empty hook restores printing.
HtmlPrintHook SetHtmlPrintHook(HtmlPrintHook hook);
