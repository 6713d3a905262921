/*
 * Builds the address table from two helpers that differ only in the numeric mark they set. The
 * rows run through the invoice customer, the delivery customer, the order number and the two fax
 * numbers to the end row, which a reader can use to stop.
 */
#include "Common/Database/AddressFieldTable.h"

namespace {

// The values fill the descriptor by position, so a field added or moved in the struct has to be
// matched here and in Key. The label goes in twice, and the closing 1 is m_nNumber.
AddressFieldDescriptor Text(const char* name, const char* label, const char* column) {
    return {name, label, label, column, "", 0, 0, 1};
}

// Used for the two nCustSeq columns, setting m_bNumeric to 1.
AddressFieldDescriptor Key(const char* name, const char* label, const char* column) {
    return {name, label, label, column, "", 1, 0, 1};
}

} // namespace

// Labels repeat between the customers ("Postcode" occurs twice), so only name or column identifies
// a row. The count includes the end row: 14 + 14 + 1 + 2 + 1 = 32. Too many rows do not compile,
// but too few do, leaving blank rows after the end row. Since the CString members are built at
// start-up, static objects elsewhere must not read the table in their own initialisation.
const AddressFieldDescriptor CustomerAddressFields[kCustomerAddressFieldCount] = {
    Key("Invoice Contact ID", "Contact ID", "[Invoice].[nCustSeq]"),
    Text("Invoice Email Address", "Email Address", "[Invoice].[sEmail]"),
    Text("Invoice Buyer ID", "Buyer ID", "[Invoice].[sBuyerID]"),
    Text("Invoice Name", "Last Name", "[Invoice].[sName]"),
    Text("Invoice Address Line 1", "Address 1", "[Invoice].[sAddress1]"),
    Text("Invoice Address Line 2", "Address 2", "[Invoice].[sAddress2]"),
    Text("Invoice Address Line 3", "City/Town", "[Invoice].[sAddress3]"),
    Text("Invoice Address Line 4", "State/Country", "[Invoice].[sAddress4]"),
    Text("Invoice County", "State/County", "[Invoice].[sCounty]"),
    Text("Invoice Postcode/Zip Code", "Postcode", "[Invoice].[sPostCode]"),
    Text("Invoice Country", "Country", "[Invoice].[sCountry]"),
    Text("Invoice Company Name", "Company Name", "[Invoice].[sCompany]"),
    Text("Invoice Phone Number", "Telephone", "[Invoice].[sTel]"),
    Text("Invoice VAT No.", "VAT No.", "[Invoice].[sVATNumber]"),
    Key("Delivery Contact ID", "Contact ID", "[Delivery].[nCustSeq]"),
    Text("Delivery Email Address", "Email Address", "[Delivery].[sEmail]"),
    Text("Delivery Buyer ID", "Buyer ID", "[Delivery].[sBuyerID]"),
    Text("Delivery Name", "Last Name", "[Delivery].[sName]"),
    Text("Delivery Address Line 1", "Address 1", "[Delivery].[sAddress1]"),
    Text("Delivery Address Line 2", "Address 2", "[Delivery].[sAddress2]"),
    Text("Delivery Address Line 3", "City/Town", "[Delivery].[sAddress3]"),
    Text("Delivery Address Line 4", "State/Country", "[Delivery].[sAddress4]"),
    Text("Delivery County", "State/County", "[Delivery].[sCounty]"),
    Text("Delivery Postcode/Zip Code", "Postcode", "[Delivery].[sPostCode]"),
    Text("Delivery Country", "Country", "[Delivery].[sCountry]"),
    Text("Delivery Company Name", "Company Name", "[Delivery].[sCompany]"),
    Text("Delivery Phone Number", "Telephone", "[Delivery].[sTel]"),
    Text("Delivery VAT No.", "VAT No.", "[Delivery].[sVATNumber]"),
    Text("Order Number", "Order Number", "[TOrder].[sSalesNum]"),
    Text("Invoice Fax Number", "Fax", "[Invoice].[sFax]"),
    Text("Delivery Fax Number", "Fax", "[Delivery].[sFax]"),
    Text("", "", "]"),
};
