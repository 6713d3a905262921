#pragma once
// The batch print file of a document run: every document of a print job is appended to one HTML
// file in the program folder, which is then printed (or opened) as one job. Names are taken by
// creating the file exclusively, so two runs (or two programs) never share a file, and files are
// never deleted: old files only push new runs to higher numbers.
#include "Platform/Afx/String.h"

// The highest number of a batch file name; when every name up to it is taken, the oldest file is
// emptied and used again.
constexpr long kMaxBatchFileNumber = 32766;

// Placed between two documents of one batch file.
extern const char kPageBreakBlock[];

// Takes the first free "_dwdBatchPrint<n>.html" of the program folder (n from 0) by creating it
// empty. When all are taken, the least recently written one is emptied and returned. An empty
// text when the folder cannot be written.
CString GetBatchFileName();

// The follow-on file of a run's first batch file: "<first without .html><serial as %03d>.html",
// so _dwdBatchPrint0.html is followed by _dwdBatchPrint0001.html, ...0002.html. A taken name is
// skipped: `serial` is raised to the serial actually taken.
CString NextFollowOnBatchFileName(const CString& firstFile, long& serial);

// True when the batch file holds a document already (a freshly taken name is an empty file).
bool BatchFileHasDocument(const CString& batchFile);
