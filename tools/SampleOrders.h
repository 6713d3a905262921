#pragma once
// The orders of the sandbox's order files, made by code: the same number always gives the same
// order, so a test can say what the site must hold after an import.
#include "Main/import/NativeOrderFile.h"

#include <ostream>

inline constexpr int kSampleCustomValues = 3;
// The lines' products are SKUs "GD-100" onwards, this many of them.
inline constexpr int kSampleProducts = 7;
// Amounts go out with the pound sign (UTF-8), as shop exports write them.
inline constexpr const char* kSampleMoneySign = "\xC2\xA3";

// Order `number`, the `index`-th of its file (0 first): the first buyer is "Siobhan O'Brien", the
// second "Zoë Brontë"; 2 to 4 lines, invoice and delivery customers, three custom values.
NativeFileOrder MakeSampleOrder(long number, long index);

// `count` orders numbered from `first`, header first.
void WriteSampleOrderFile(std::ostream& out, long count, long first);
