/*
 * Pairs a width with a height, both zero unless given.
 */
#pragma once
#include "Platform/Afx/WinTypes.h"

class CSize {
public:
    CSize() = default;
    CSize(int width, int height) : cx(width), cy(height) {}
    bool operator==(const CSize&) const = default;

    LONG cx = 0;
    LONG cy = 0;
};
