/*
 * Fills a template's subject and message for an invented order through the same macro expander
 * that order texts use, so a template can be tried without a database or a real customer. The
 * sample is built anew for every call and nothing is kept between calls.
 */
#include "Main/mail/EmailTemplateTest.h"

#include "Common/Helpers/TextHelpers.h"
#include "Main/documents/OrderMacroExpander.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "email/lib/Mailer.h"

namespace {

// Fills the separate fields and the ready-made address lines together, so both kinds of macro
// agree. Company and second address line are not set here, and empty parts add no line.
void SampleCustomer(OrderSubstRecord::Customer& customer, CStringArray& lines, const char* name,
                    const char* street, const char* town, const char* county, const char* postcode,
                    const char* email) {
    customer.sName = name;
    customer.sAddress1 = street;
    customer.sAddress3 = town;
    customer.sAddress4 = "";
    customer.sCounty = county;
    customer.sPostCode = postcode;
    customer.sCountry = "United Kingdom";
    customer.sEmail = email;
    for (const CString* part :
         {&customer.sCompany, &customer.sAddress1, &customer.sAddress2, &customer.sAddress3,
          &customer.sAddress4, &customer.sCounty, &customer.sPostCode, &customer.sCountry})
        AddIfNotEmpty(lines, *part);
}

} // namespace

OrderSubstRecord MakeSampleEmailOrder() {
    OrderSubstRecord record;
    record.SalesNum = "100123";
    // The literal is split because a hex escape takes every hex digit that follows; joined, the
    // 142 would become part of the escape.
    record.GrandTotal = "\xC2\xA3"
                        "142.70";
    record.OrderDate = "22 Mar 2005 09:14";
    record.CheckoutDate = "22 Mar 2005 15:22";
    SampleCustomer(record.Invoice, record.InvoiceAddress, "Joan Sample", "12 High Street", "Sampleton",
                   "Kent", "SA1 2MP", "joan.sample@example.com");
    SampleCustomer(record.Delivery, record.DeliveryAddress, "Jim Sample", "3 Low Road", "Testbury", "Essex",
                   "TE5 7ST", "jim.sample@example.com");
    return record;
}

void FillTemplateForTest(const CString& templateSubject, const CString& messageText, CString& subject,
                         CString& message) {
    const OrderSubstRecord sample = MakeSampleEmailOrder();
    // Decided once from the unexpanded message and used for the subject too.
    const bool html = IsHTMLText(messageText);
    auto expand = [&](const CString& value) {
        return ExpandOrderMacros(value, sample, html, 0, 0, 0, false, false, CString(), 0, 0,
                                 static_cast<int>(g_nIncludeCountryPrintName),
                                 static_cast<int>(g_nAddressBlockWidth), g_bEUFormatForAddresses);
    };
    // The message is written before templateSubject is read, so the two must not be the same
    // string.
    message = expand(messageText);
    subject = expand(templateSubject);
}
