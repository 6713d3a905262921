#pragma once
// A native order file may arrive zipped by the order export of the main program: a zip with a
// fixed password whose first entry, under a fixed name, holds the plain order file.
#include "Common/Files/ZipFunctions.h"
#include "Platform/Afx/String.h"

// Both values must be the same as those the order export writes with.
constexpr const char* kDefaultOrderFilePassword = "Qz7mW4xK";
constexpr const char* kOrderFileIdentityName = "VQOrd.txt";

// The order-file password: a setting, so that a site can change it together with the export.
CString GetOrderFilePassword();

// How far such a zip may unpack (settings beside the password), well above any real order file.
constexpr DWORD kDefaultOrderFileMaxUnpackedMB = 512;
constexpr DWORD kDefaultOrderFileMaxEntries = 1000;
ZipLimits GetOrderFileLimits();

// When the import file is such a zip, puts the plain order file in its place and appends its first
// lines to the head text. Anything else (no zip, another zip, a wrong password) leaves the file
// and the head text alone; a zip refused says why in the run log. Returns the path of the file to
// import: always the same path.
CString ExtractZippedOrderFile(const CString& importFilePath, CString& headText);
