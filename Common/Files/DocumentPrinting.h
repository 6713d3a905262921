#pragma once
// What the document engine and its macro expander need while they turn HTML templates into
// printed documents: printing a page without showing it, opening a file with its program,
// appending to a document file, inlining style sheets, and small text helpers.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"
#include "Platform/Afx/WinTypes.h"

class CRendererSession;

enum : int {
    FileKindOther = 0,
    FileKindImage = 1, // JPG, JPEG, PNG, GIF
    FileKindText = 2,  // TXT, HTM, HTML
};

enum : int {
    PrintMethodRender = 0,  // rendered to PDF and printed, nothing shown
    PrintMethodBrowser = 1, // opened with the desktop's program for the user to print
};

// The setting (under RegKeyOrderProcessing) that names a folder where printed documents are kept
// as PDF files instead of going to a printer.
constexpr const char* kPrintingSubkey = "\\Printing";
constexpr const char* kPrintToFolderValue = "PrintToFolder";
// Beside it, how many seconds the renderer and the print spooler may run before they are stopped
// and the document is reported as not printed; a value below 1 takes the default.
constexpr const char* kRendererTimeLimitValue = "RendererTimeLimit";
constexpr const char* kSpoolerTimeLimitValue = "SpoolerTimeLimit";
constexpr long kDefaultRendererTimeLimitSeconds = 120;
constexpr long kDefaultSpoolerTimeLimitSeconds = 60;

// Prints the page on the named printer, or the default one when the name is empty, without a print
// dialog. Failures are reported as message boxes (lines in a silent run); true only when the page
// was printed, kept or opened.
bool PrintHtmlFile(const CString& htmlFile, const CString& printer, int method);
// As above through the session's renderer, so a run of many jobs starts Chromium once; a null
// session starts one for this job alone. With "PrintToFolder" set the PDF is kept as keepName
// (the page's name when empty).
bool PrintHtmlFile(const CString& htmlFile, const CString& printer, int method, CRendererSession* session,
                   const CString& keepName = CString());

// The name a print run's PDFs are kept under: "<what they hold> <yyyy-mm-dd hh-mm-ss>".
CString KeptPdfName(const CString& kind, const CTime& runTime);

// Opens the file with the desktop's program for it; "Can't open %s" when that fails.
bool ShellOpenFile(const CString& file);

// Appends the text to the file, creating it when missing. An open failure goes to the program log.
bool WriteDocumentFile(const CString& path, const CString& text);

// Replaces each <link href="name" rel="stylesheet" type="text/css"> whose style sheet (a file of
// the program folder) has text by a <style> block holding that text.
void InlineCssLinks(CString& html);

int GetFileKind(const CString& fileName);

// An absolute image path becomes a file:// URL; anything else comes back unchanged.
CString PathToFileUrl(const CString& path);

// "[%DATE%]" becomes today's "%d/%m/%Y", "[%DATETIME%]" now's "%d/%m/%Y %H:%M", in local time.
void ReplaceDateMacros(CString& text);

// Up to two groups of four from the right, after dashes: 123456789 gives 1-2345-6789.
CString FormatWithDashGroups(const CString& text);

// a, then b, c (unless it repeats b) and d, each after a blank when not empty.
CString JoinNonEmptyWithSpaces(const CString& a, const CString& b, const CString& c, const CString& d);

// Replaces every "<macro>#<index>#%]" by the value.
void ReplaceIndexedMacro(CString& text, const CString& macro, long index, const CString& value);

// The default list when the list is empty.
constexpr const char* kDefaultCountryList = "KINGDOM#UK#BRITAIN#USA#CANADA#UNITED STATES#";

// True when the upper-cased country contains an entry of the "#"-separated list.
bool CountryInList(const CString& country, const CString& list);

// The object whose first 32-bit word is the id, or null. The search starts where the last one
// hit, since the macro expander asks for the same and the following objects again and again.
void* FindObjectById(const CPtrArray& objects, long id);
extern int g_nFindObjectIndex;
