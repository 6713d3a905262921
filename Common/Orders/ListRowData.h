#pragma once
// The record behind one row of the order list: what the row shows and the keys the actions read.
#include "Common/Orders/ListRowTexts.h"

#include <vector>

class CListRowData {
public:
    // The text of each column.
    CListRowTexts m_arrTexts;
    // The number of each column, for the numeric sort.
    std::vector<double> m_arrNumbers;
    long m_nOrderSeq = -1;
    long m_nPaymentStatus = 0;
    // -1 unless the row shows an order line.
    long m_nOrderLineSeq = -1;
    // The highlight colour the row is painted in, -1 for none.
    long m_nColour = -1;
    bool m_bRefund = false;
    // The row's picture: 1 a shipped order, 2 a deleted one.
    int m_nImage = 0;
};
