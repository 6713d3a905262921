#pragma once
// The VAT window's settings and its one calculation: the percentage by which prices change so that
// VAT-inclusive prices stay where they were when the rate moves.
#include "Platform/Afx/String.h"

// Under "\VAT" of the order-processing key; the texts as the user typed them.
struct VATAdjustmentSettings {
    long nAdjustment = 1; // 1 lowers prices, 0 raises them
    CString sPercentage = "2.08333";
    CString sNewRate = "20";
    CString sOldRate = "17.5";
    CString sRate = "20";

    static VATAdjustmentSettings Read();
    void Write() const;
};

// A typed decimal: its leading number, 0 when it does not start with one.
double ReadDecimalText(const CString& text);

// From the old and the new rate: the percentage ("%.05f", never negative) and the direction (0
// raise, 1 lower). False, with both left alone, for a new rate of -100, where no percentage exists.
bool CalculateVATAdjustment(const CString& oldRate, const CString& newRate, CString& percentage,
                            long& direction);
