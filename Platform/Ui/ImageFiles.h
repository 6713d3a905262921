#pragma once
// The image kit of the label pictures: load a picture, make it 24-bit, write text on it or shrink
// it, and save it as a JPEG of the best quality.
#include "Platform/Afx/String.h"

class CWnd;

// Picture formats of the save; only JPEG is written.
constexpr int kImageFormatJpeg = 3;

// Loads a .bmp or .jpg picture (by extension, any case; others fail), writes `text` in Arial at
// (left, top) with the given pixel height, and saves it under `destination`.
bool DrawTextOnImageFile(const CString& source, const CString& destination, const CString& text, int left,
                         int top, int format, int fontHeight);
// Loads a .bmp, .jpg, .png or .gif picture (by extension; others fail) and saves it as a JPEG
// whose longer side is `size` pixels, keeping its proportions.
bool ConvertImageToJpeg(CWnd* parent, const CString& source, const CString& destination, int size);
