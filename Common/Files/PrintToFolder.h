#pragma once
// Where printed documents go: to a printer, or, for a shop without one, kept as PDF files in a
// folder ("PrintToFolder" under "\Printing", which the printing reads for every job).
#include "Platform/Afx/String.h"

// The folder the PDFs are kept in; empty when documents go to a printer.
CString ReadPrintToFolder();
// Keeps the PDFs in the folder from now on; an empty folder sends the documents to a printer again.
bool WritePrintToFolder(const CString& folder);
// Empty when the folder can hold the PDFs; otherwise what is wrong with it, for the user.
CString CheckPrintToFolder(const CString& folder);
// The folder offered for the PDFs when none is set: "PDF" in the user's home folder.
CString DefaultPrintToFolder();
