#pragma once
// Shared by the one-shot printer and the renderer session; not for callers outside Platform/Print.
#include "Platform/Print/HtmlPrint.h"

// Counts one Chromium start for GetRendererStartCount.
void CountRendererStart();

// When a print hook is set, hands it the job (with the page's text) and returns true with its
// result; false when no hook is set and the job is to be printed.
bool SendToPrintHook(const CString& htmlFile, const CString& printer, const CString& keepFolder,
                     HtmlPrintResult& result);

bool IsPrintablePage(const CString& htmlFile);
CString AbsolutePrintPath(const CString& path);

// A rendered PDF goes into the keep folder when one is given, else to the printer through lp.
HtmlPrintResult DeliverPdf(const CString& pdfFile, const CString& htmlFile, const CString& printer,
                           const CString& keepFolder, const HtmlPrintLimits& limits);
