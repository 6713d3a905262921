/*
 * Holds a pair of coordinates, zero until set, compared member by member.
 */
#pragma once
#include "Platform/Afx/WinTypes.h"

class CPoint {
public:
    CPoint() = default;
    CPoint(int xValue, int yValue) : x(xValue), y(yValue) {}
    bool operator==(const CPoint&) const = default;

    LONG x = 0;
    LONG y = 0;
};
