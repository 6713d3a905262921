/*
 * Picks the text of a user macro for one order by testing the check field and check value of its
 * rows against the order's record. MatchOrder turns a field name into its index in the name table;
 * that index then decides both the kind of test and the record member that is read. Single fields
 * go straight to CompareText or CompareNumber, while a pair field is first cut in two by
 * SplitCondition and both halves must hold. The table, the index ranges and the switch therefore
 * have to change together.
 */
#include "Main/documents/EmailMap.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/documents/OrderSubstRecord.h"
#include "Platform/Afx/CRuntime.h"

#include <string_view>

namespace {
constexpr const char* kEmailMapTitle = "Email Map Error";

// The order of this table is stored nowhere, but the indexes below pick the record text by it.
const char* const kFieldNames[] = {
    "Postal Service", "Delivery Country", "Invoice Country", "Payment Method", "Shipping Instructions",
    "Postal Service AND Delivery Country", "Postal Service AND Listed On",
    // 7
    "Invoice Name", "Invoice Company", "Invoice Telephone No.", "Invoice Fax", "Invoice Email",
    "Invoice Address Line1", "Invoice Address Line2", "Invoice Address Line3", "Invoice Address Line4",
    "Invoice County", "Invoice Postcode", "Invoice Buyer ID",
    // 19
    "Delivery Name", "Delivery Company", "Delivery Telephone No.", "Delivery Fax", "Delivery Email",
    "Delivery Address Line1", "Delivery Address Line2", "Delivery Address Line3", "Delivery Address Line4",
    "Delivery County", "Delivery PostCode", "Delivery Buyer ID",
    // 31
    "Sales Source", "Sales Name", "Sales Num",
    // 34
    "SubTotal", "Total Tax", "Total PnP", "Total PnP Tax", "Insurance", "Insurance Tax", "All Total Tax",
    "Grand Total",
    // 42
    "Order Date", "Checkout Date", "Payment Date", "Dispatch Date", "Invoice Date", "Payment Status",
    // 48
    "Invoice Number", "Feedback Left", "Feedback Received", "Notes", "Listed On", "Transaction ID",
    "Order ID", "Currency", "VAT Number", "Paypal ID", "Purchase OrderNum", "Weight",
    // 60
    "Custom Value 1", "Custom Value 2", "Custom Value 3", "Custom Value 4", "Custom Value 5",
    "Custom Value 6", "Custom Value 7", "Custom Value 8", "Custom Value 9", "Custom Value 10",
    "Custom Value 11", "Custom Value 12", "Custom Value 13", "Custom Value 14", "Custom Value 15",
    "Custom Value 16", "Custom Value 17", "Custom Value 18", "Custom Value 19", "Custom Value 20",
    "Custom Value 21", "Custom Value 22", "Custom Value 23", "Custom Value 24", "Custom Value 25",
    "Custom Value 26", "Custom Value 27", "Custom Value 28", "Custom Value 29", "Custom Value 30",
    "Custom Value 31", "Custom Value 32", "Custom Value 33", "Custom Value 34", "Custom Value 35",
    "Custom Value 36", "Custom Value 37", "Custom Value 38", "Custom Value 39", "Custom Value 40",
    "Custom Value 41", "Custom Value 42", "Custom Value 43", "Custom Value 44", "Custom Value 45",
    "Custom Value 46", "Custom Value 47", "Custom Value 48", "Custom Value 49", "Custom Value 50",
    // end of the list
    ""};

// Index of "Custom Value 1" in the table above. A name inserted before it shifts this constant as
// well as the ranges in TestOf and RecordText.
constexpr int kFirstCustomValue = 60;
constexpr int kCustomValues = OrderSubstRecord::kCustomValueCount;

enum class Test { Text, Number, Pair };

Test TestOf(int index) {
    if (index == 5 || index == 6)
        return Test::Pair;
    // The eight amounts and the weight compare as numbers. The rest, dates and custom values
    // included, compare as text, where "10" comes before "9".
    if ((index >= 34 && index <= 41) || index == 59)
        return Test::Number;
    return Test::Text;
}

// A template because the invoice and delivery customers need only share member names, not a type.
// The column is the distance from the start of the group: index 23, "Delivery Email", is column 4
// after subtracting 19.
template <class Customer> CString CustomerText(const Customer& c, int column) {
    switch (column) {
    case 0:
        return c.sName;
    case 1:
        return c.sCompany;
    case 2:
        return c.sTel;
    case 3:
        return c.sFax;
    case 4:
        return c.sEmail;
    case 5:
        return c.sAddress1;
    case 6:
        return c.sAddress2;
    case 7:
        return c.sAddress3;
    case 8:
        return c.sAddress4;
    case 9:
        return c.sCounty;
    case 10:
        return c.sPostCode;
    // Callers pass 0 to 11, so this is column 11, the last name of each group.
    default:
        return c.sBuyerID;
    }
}

// The record text a single field's condition is tested against; for the two pair fields, the
// text of their second field.
CString RecordText(const OrderSubstRecord& r, int index) {
    if (index >= 7 && index <= 18)
        return CustomerText(r.Invoice, index - 7);
    if (index >= 19 && index <= 30)
        return CustomerText(r.Delivery, index - 19);
    // Bounded by the size of the record's array, so a custom value name beyond it would reach the
    // switch and give an empty text instead of reading past the end.
    if (index >= kFirstCustomValue && index < kFirstCustomValue + kCustomValues) {
        return r.CustomValues[static_cast<size_t>(index - kFirstCustomValue)];
    }
    switch (index) {
    case 0:
        return r.PostalService;
    case 1:
        return r.Delivery.sCountry;
    case 2:
        return r.Invoice.sCountry;
    case 3:
        return r.PaymentMethod;
    case 4:
        return r.ShippingInstructions;
    // Only the country half of the pair; ConditionHolds compares the postal service itself. The
    // same goes for index 6.
    case 5:
        return r.Delivery.sCountry;
    case 6:
        return r.ListedOn;
    case 31:
        return r.SalesSource;
    case 32:
        return r.SalesName;
    case 33:
        return r.SalesNum;
    case 34:
        return r.SubTotal;
    // The table calls this one "Total Tax", yet it is the tax of the subtotal; the record's
    // TotalTax belongs to "All Total Tax" at index 40.
    case 35:
        return r.SubTotalTax;
    case 36:
        return r.TotalPnP;
    case 37:
        return r.TotalPnPTax;
    case 38:
        return r.Insurance;
    case 39:
        return r.InsuranceTax;
    case 40:
        return r.TotalTax;
    case 41:
        return r.GrandTotal;
    case 42:
        return r.OrderDate;
    case 43:
        return r.CheckoutDate;
    case 44:
        return r.PaymentDate;
    case 45:
        return r.DispatchDate;
    case 46:
        return r.InvoiceDate;
    case 47:
        return r.PaymentStatus;
    case 48:
        return r.InvoiceNumber;
    case 49:
        return r.FeedbackLeft;
    case 50:
        return r.FeedbackReceived;
    case 51:
        return r.Notes;
    case 52:
        return r.ListedOn;
    case 53:
        return r.TransactionID;
    case 54:
        return r.OrderID;
    case 55:
        return r.Currency;
    case 56:
        return r.VATNumber;
    case 57:
        return r.PaypalID;
    case 58:
        return r.PurchaseOrderNum;
    case 59:
        return r.Weight;
    default:
        return CString();
    }
}

// Reads the first character, so the condition must not be empty; both comparisons return before
// this call when it is.
bool IsOperator(const CString& condition) {
    return CString("><=#").Find(condition[0]) >= 0;
}

// A view into the text's own buffer, valid only while that CString lives and stays unchanged.
// Comparing views gives the byte order that CompareText promises.
std::string_view Bytes(const CString& text) {
    return {text.GetString(), static_cast<size_t>(text.GetLength())};
}

bool ConditionHolds(const OrderSubstRecord& record, int index, const CString& checkValue) {
    switch (TestOf(index)) {
    case Test::Number:
        return CEmailMap::CompareNumber(RecordText(record, index), checkValue);
    case Test::Text:
        return CEmailMap::CompareText(RecordText(record, index), checkValue);
    case Test::Pair: {
        CString first, second;
        // A value without a separator fails here. Each half may carry its own operator: "Airmail
        // && #France" holds for Airmail orders to any country but France. An empty half holds, as
        // an empty condition does.
        return CEmailMap::SplitCondition(checkValue, first, second) &&
               CEmailMap::CompareText(record.PostalService, first) &&
               CEmailMap::CompareText(RecordText(record, index), second);
    }
    }
    return false;
}
// Whether the comparison's result (below, equal or above 0) satisfies the operator; ">" and "<"
// include equality.
bool OrderHolds(char op, int order) {
    switch (op) {
    case '>':
        return order >= 0;
    case '<':
        return order <= 0;
    case '=':
        return order == 0;
    // This is '#', the only operator left, since IsOperator lets just four characters through.
    default:
        return order != 0;
    }
}

} // namespace

CEmailMap::CEmailMap() {
    RunReported(kEmailMapTitle, [&] {
        SetErrorStep(-1);
        // The empty name at the end of the table stops the loop, so no real entry may be empty.
        // Adding in table order makes the list index equal the table index.
        for (const char* const* name = kFieldNames; **name != '\0'; ++name)
            m_FieldNames.Add(*name);
    });
}

CString CEmailMap::MatchOrder(const CStringArray& checkFields, const CStringArray& checkValues,
                              const CStringArray& values, const OrderSubstRecord& record) const {
    CString result;
    RunReported(kEmailMapTitle, [&] {
        SetErrorStep(-2);
        // The lists come from one query and have one entry per row; a shorter one ends the rows.
        int rows = checkFields.GetSize();
        if (checkValues.GetSize() < rows)
            rows = checkValues.GetSize();
        if (values.GetSize() < rows)
            rows = values.GetSize();

        // A flag of its own, because the text of a matching row may itself be empty and must still
        // keep the default from being used.
        bool found = false;
        for (int i = 0; i < rows && !found; ++i) {
            // A row without a field is the default and waits for the second pass, so it may stand
            // before the conditional rows without hiding them.
            if (checkFields[i].IsEmpty())
                continue;
            int index = -1;
            for (int k = 0; k < m_FieldNames.GetSize(); ++k)
                if (m_FieldNames[k] == checkFields[i]) {
                    index = static_cast<int>(k);
                    break;
                }
            if (index < 0)
                continue;
            // With an empty check value a single field holds for every order, but a pair field
            // does not, as there is nothing to split.
            if (ConditionHolds(record, index, checkValues[i])) {
                found = true;
                result = values[i];
            }
        }
        // Leaves only the lambda; the result, captured by reference, is returned below. Without
        // this the default would overwrite the match.
        if (found)
            return;
        for (int i = 0; i < rows; ++i)
            if (checkFields[i].IsEmpty()) {
                result = values[i];
                break;
            }
    });
    return result;
}

bool CEmailMap::CompareText(CString recordText, CString condition) {
    bool holds = true;
    RunReported(kEmailMapTitle, [&] {
        SetErrorStep(-4);
        if (condition.IsEmpty())
            return;
        if (!IsOperator(condition)) {
            holds = recordText == condition;
            return;
        }
        const char op = condition[0];
        // Skips the operator. With nothing after it "=" holds only for an empty record text and
        // "#" only for a filled one.
        const int order = Bytes(recordText).compare(Bytes(condition).substr(1));
        holds = OrderHolds(op, order);
    });
    return holds;
}

bool CEmailMap::CompareNumber(CString recordText, CString condition) {
    bool holds = true;
    RunReported(kEmailMapTitle, [&] {
        SetErrorStep(-3);
        if (condition.IsEmpty())
            return;
        if (!IsOperator(condition)) {
            // Compares the raw text, currency sign included: "62.5" does not match "62.50", while
            // "=62.5" does because it compares values.
            holds = recordText == condition;
            return;
        }
        const char op = condition[0];
        const double operand = AfxAtof(condition.Mid(1));
        const double value = AfxAtof(StripCurrencySymbol(recordText));
        // Reduces the numbers to the sign OrderHolds expects. For ">50" and a record amount of
        // "$62.50" the value 62.5 is above 50, giving 1, which holds.
        holds = OrderHolds(op, value < operand ? -1 : value > operand ? 1 : 0);
    });
    return holds;
}

bool CEmailMap::SplitCondition(CString condition, CString& first, CString& second) {
    bool split = false;
    RunReported(kEmailMapTitle, [&] {
        SetErrorStep(-5);
        // SplitAt leaves its outputs alone when it finds nothing, so they are cleared here for a
        // condition without any separator.
        first.Empty();
        second.Empty();
        // The order of this list decides, not the position in the text: "A && B AND C" splits at "
        // AND " into "A && B" and "C". The blanks in " AND " keep a word such as "POLAND" whole.
        for (const char* separator : {" AND ", "&&", " + ", "||"})
            if (condition.Find(separator) >= 0) {
                split = SplitAt(condition, separator, first, second);
                return;
            }
    });
    return split;
}

bool CEmailMap::SplitAt(CString text, CString separator, CString& first, CString& second) {
    bool split = false;
    RunReported(kEmailMapTitle, [&] {
        SetErrorStep(-6);
        // An empty separator would split anywhere; it is taken as not found.
        const int at = separator.IsEmpty() ? -1 : text.Find(separator);
        if (at < 0)
            return;
        // For "Airmail && France" the separator is at 8, so the parts are "Airmail " and, from 10
        // on, " France", both then trimmed. The text is a copy, so writing the first part cannot
        // disturb the second even if the caller passes the same string.
        first = text.Left(at).Trim();
        second = text.Mid(at + separator.GetLength()).Trim();
        split = true;
    });
    return split;
}
