/*
 * Hands out the feedback comments in rotation, keeping its place in nShippingNextRemoteComment
 * between calls.
 */
#include "Main/orders/ShippingOptionValues.h"

CString CShippingOptionValues::TakeNextComment() {
    const long count = kCommentCount;
    long& position = nShippingNextRemoteComment;
    if (!bShippingRemoteCommentEnabled || position < 0 || position >= count)
        return CString();
    long found = -1;
    for (long step = 0; step < count && found < 0; ++step) {
        const long index = (position + step) % count;
        if (!sShippingComments[index].IsEmpty())
            found = index;
    }
    if (found < 0)
        return CString();
    // The last step comes back to `found`, so a lone comment follows itself; with comments at 2
    // and 7, index 3 returns 7 and leaves 2.
    for (long step = 1; step <= count; ++step) {
        const long index = (found + step) % count;
        if (!sShippingComments[index].IsEmpty()) {
            position = index;
            break;
        }
    }
    return sShippingComments[found];
}
