#pragma once
// What has gone back of an order. Each refund leaves a note in the refunded order's memo that names
// the refund's sales number (each refund has one of its own); the refunds so named that stand,
// deleted ones left out, are what was refunded.
#include "Platform/Afx/String.h"

class CDBAccess;

// The note for the refunded order's memo: "Refunded 10.00 (with refund R2002)".
CString RefundedOrderNote(double amount, const CString& refundSalesNum);

// The amount the standing refunds named in the order's memo gave back (their grand totals are
// negative); 0 when there are none or they cannot be read.
double AmountRefunded(CDBAccess& database, long orderSeq);
