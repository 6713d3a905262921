#pragma once
// The base pictures of the postage impression (PPI) on labels, one a postage class, delivered in
// the program folder's "Templates": the setup wizard writes the seller's licence number onto a
// copy of one, and labels show that copy. The build writes them with WritePPIBasePictures.
#include "Platform/Afx/String.h"

#include <span>

struct PPIPictureKind {
    const char* file;      // in "Templates"
    const char* className; // as the wizard lists it
    const char* mark;      // the big mark on the left
    int numberLeft;        // where the licence number goes; always 83 from the top
    int width;
};

// The five classes in the wizard's order: 1st, 2nd, Economy, 24 Hour, 48 Hour.
std::span<const PPIPictureKind> PPIPictureKinds();
// The kind of a class; classes outside 0 to 4 are first class.
const PPIPictureKind& PPIPictureKindOf(long ppiClass);

constexpr int kPPINumberTop = 83;
constexpr int kPPINumberHeight = 17;

// Draws the five pictures into `folder` (made when missing); false when one cannot be written.
// Needs a running Qt application for its fonts.
bool WritePPIBasePictures(const CString& folder);
