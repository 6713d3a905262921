#pragma once
// Shared by the one-shot printer and the renderer session; not for callers outside Platform/Print.
#include "Platform/Print/HtmlPrint.h"

#include <vector>

// The Chromium to start: "chromium" as PATH finds it, except that Debian's launcher script is
// passed over for the browser it starts, since the script's own checks write noise to the run's
// output.
CString RendererProgram();

// The switches of every Chromium start, its profile in the given folder: headless, no first-run
// or background work, and only fatal messages so the run's output stays readable.
std::vector<CString> RendererOptions(const CString& profileFolder);

// Where a Chromium start's scratch folder goes (its profile and its temporary folder, which holds
// its socket): TMPDIR, or /tmp when TMPDIR is so deep that the socket's path would pass the 107
// bytes a socket's path may have and Chromium would abort.
CString RendererScratchParent();

// The environment changes of a Chromium start: its temporary folder ("org.chromium.Chromium.*"
// and the like, which a killed Chromium leaves behind) made inside our scratch folder, so that it
// goes with that folder.
std::vector<CString> RendererEnvironment(const CString& scratchFolder);

// Counts one Chromium start for GetRendererStartCount.
void CountRendererStart();

// When a print hook is set, hands it the job (with the page's text) and returns true with its
// result; false when no hook is set and the job is to be printed.
bool SendToPrintHook(const CString& htmlFile, const CString& printer, const CString& keepFolder,
                     const CString& keepName, HtmlPrintResult& result);
bool IsPrintHookSet();

bool IsPrintablePage(const CString& htmlFile);
CString AbsolutePrintPath(const CString& path);

// A rendered PDF goes into the keep folder when one is given (named keepName, or after the page
// when that is empty), else to the printer through lp.
HtmlPrintResult DeliverPdf(const CString& pdfFile, const CString& htmlFile, const CString& printer,
                           const CString& keepFolder, const HtmlPrintLimits& limits,
                           const CString& keepName = CString());
