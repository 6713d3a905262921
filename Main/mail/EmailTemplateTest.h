#pragma once
// The test of a customer e-mail template: its subject and message filled for a made-up order, as
// the templates page shows them in the test-send window before anything real is sent.
#include "Main/documents/OrderSubstRecord.h"
#include "Platform/Afx/String.h"

// The sample order: order number, a value of £142.70, order and completion dates of 22 March
// 2005, and an invoice and a delivery customer each with an address and an e-mail address.
OrderSubstRecord MakeSampleEmailOrder();

// A template's subject and message text filled for the sample order; the message is HTML when
// its text is.
void FillTemplateForTest(const CString& templateSubject, const CString& messageText, CString& subject,
                         CString& message);
