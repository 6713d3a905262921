#pragma once
// The values behind the shipping options page, which the orders object keeps with its settings:
// whether marking orders shipped also completes the sales on the marketplace, and the feedback
// comments left there in turn.
#include "Platform/Afx/String.h"

#include <array>

struct CShippingOptionValues {
    static constexpr int kCommentCount = 10;

    bool bShippingRemoteEnabled = false;
    // A comment goes with each completed sale.
    bool bShippingRemoteCommentEnabled = false;
    // The index of the next comment.
    long nShippingNextRemoteComment = 0;
    // "ShippingComments0" to "ShippingComments9".
    std::array<CString, kCommentCount> sShippingComments;

    // The next non-empty comment from the index on, wrapping round; the index then moves to the
    // non-empty comment after it. Empty, with the index unchanged, when comments are off, the
    // index is out of range or every comment is empty.
    CString TakeNextComment();
};
