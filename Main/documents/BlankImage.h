#pragma once
// "blank.gif" beside the programs: the image that the image macros name by default and that
// stands for a missing image file. The build writes it from these bytes (Qt reads GIF but cannot
// write one).
#include "Platform/Afx/String.h"

#include <span>

// A 1x1 transparent GIF.
std::span<const unsigned char> BlankGifBytes();
// The program folder's "blank.gif".
CString GetBlankImagePath();
// Writes the bytes to the path; false when the file cannot be written.
bool WriteBlankImage(const CString& path);
