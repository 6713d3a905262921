/*
 * Gathers the rows of a delimited file into one order at a time and writes that order with its
 * customers, lines and totals. ReadOrder fills FieldArray: the first m_nColumns entries hold the
 * order's own columns, and behind them follow the items in blocks of kItemEntries, ended by an
 * empty block. ImportOrder then works on that array, so each call needs a ReadOrder that returned
 * true before it. It opens the order, lets WriteWholeOrder do the steps, and keeps or drops the
 * whole according to the result. The slot arrays for customer, order and line are shared and
 * refilled for each record, so a record has to be written before its slots are used again.
 */
#include "Main/import/NativeImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/NativeImportColumns.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/Time.h"

namespace {

// Room for this many items is made at a time.
constexpr int kItemGrowth = 1000 / CNativeImport::kItemEntries;

// Empty parts are passed over so that no stray blanks arise: an empty name with "Ann" and "Lee"
// gives "Ann Lee", and with "Lee" alone just "Lee".
CString WithNames(CString name, const CString& first, const CString& last) {
    for (const CString* part : {&first, &last}) {
        if (part->IsEmpty())
            continue;
        if (!name.IsEmpty())
            name += " ";
        name += *part;
    }
    return name;
}

} // namespace

// The position is held against m_nColumns as well as the array's size, because the item blocks lie
// behind the columns: without the first check a column number too high would return a piece of an
// item. A position outside the range gives an empty text.
CString CNativeImport::Field(int position) const {
    return position >= 0 && position < m_nColumns && position < FieldArray.GetSize() ? FieldArray[position]
                                                                                     : CString();
}

// May enlarge FieldArray, after which a reference taken earlier may no longer be valid. Hold
// references only for one item at a time: its first call makes the room, and further calls for the
// same item need no more.
CString& CNativeImport::ItemEntry(int item, int entry) {
    // The item after the last one must be there and empty: it is what ends the item list.
    const int needed = m_nColumns + (item + 2) * kItemEntries;
    if (FieldArray.GetSize() < needed)
        FieldArray.SetSize(needed + kItemGrowth * kItemEntries);
    return FieldArray[m_nColumns + item * kItemEntries + entry];
}

// Handles one field of one row. Columns of the order itself are taken from the order's first row
// only, while item columns are taken from each row. The cursor is an index into FieldArray itself,
// not into the item, and it lives on from row to row so that later rows add items behind the
// earlier ones.
void CNativeImport::StoreField(const CString& field, int position, bool firstRow, int& itemCursor) {
    SetErrorStep(-4);
    if (firstRow && position < m_nColumns)
        FieldArray[position] = field;
    if (position == kColItemID) {
        // A short row before it may have left the cursor inside an item: the next item starts whole.
        const int offset = (itemCursor - m_nColumns) % kItemEntries;
        // With the cursor 3 entries into a block, it moves on by kItemEntries - 3 and stands at
        // the start of the next block.
        if (offset != 0)
            itemCursor += kItemEntries - offset;
        // ItemEntry makes room for this block and the one after it, which the direct writes
        // through the cursor below count on.
        ItemEntry((itemCursor - m_nColumns) / kItemEntries, kItemID) = field;
        ++itemCursor;
    } else if (position > kColItemID && position <= kColShippedQty) {
        // Only an empty entry is filled, but the cursor moves on in either case. An empty column
        // therefore still takes up its entry, and the values behind it stay in their places.
        if (itemCursor > m_nColumns && FieldArray[itemCursor].IsEmpty())
            FieldArray[itemCursor] = field;
        ++itemCursor;
    } else if ((position >= kColItemTitle2 && position <= kColItemTitle4) ||
               (position >= kColItemTitle5 && position <= kColItemTitle20)) {
        // Further title texts are joined on with a colon. The entry is found by counting back from
        // the cursor, so the 11 depends on how far the item's columns have moved it and has to be
        // looked at again when the item block or the column order changes.
        if (!field.IsEmpty() && itemCursor - 11 > m_nColumns)
            FieldArray[itemCursor - 11] += ":" + field;
    } else if (position == kColCustom1 && ImportFormat == kFormatPinnacleCart) {
        // After a full row the entry before the cursor is the shipped quantity. In this layout it
        // is overwritten with the first custom column, which PrepareLine later adds to the title.
        if (itemCursor > m_nColumns)
            FieldArray[itemCursor - 1] = field;
    }
}

// Returns true with one order in FieldArray, or false when the file holds no more. Only
// neighbouring rows with the same first field are joined. For rows 1001, 1001, 1002 the first call
// takes two rows and has to read the 1002 to see that the order is over; that field is kept in
// m_strNextField for the next call.
bool CNativeImport::ReadOrder(CDelimitedFileReader& reader, long& removed) {
    auto readField = [&](bool& endOfRecord) {
        return StripQuotes(reader.ReadField(endOfRecord, m_bReaderAtEnd));
    };
    for (;;) {
        // The reader may be at its end while the first field of the last row is still held back;
        // that row must be handled before the end is reported.
        if (m_bReaderAtEnd && !m_bHaveNextField)
            return false;
        bool endOfRecord = false;
        CString orderID;
        if (m_bHaveNextField) {
            orderID = m_strNextField;
            // Whether the held field also ended its row was noted when it was read. Without it the
            // loop below would read on into the following row.
            endOfRecord = m_bNextEndsRecord;
            m_bHaveNextField = false;
        } else {
            orderID = readField(endOfRecord);
        }
        // The reader hands the end of a file whose last line has its line end as one empty record.
        if (m_bReaderAtEnd && endOfRecord && orderID.IsEmpty())
            return false;

        // Emptied before it is sized again so that no text of the previous order is left:
        // StoreField fills only empty item entries, and an empty item is what ends the list.
        FieldArray.RemoveAll();
        FieldArray.SetSize(m_nColumns + 1000);
        int cursor = m_nColumns;
        int position = 0;
        StoreField(orderID, position++, true, cursor);
        while (!endOfRecord)
            StoreField(readField(endOfRecord), position++, true, cursor);
        // Here position is the number of fields in the order's first row. A row that is too short
        // is logged, counted in removed and passed over, and the search goes on with the next one.
        // Further rows of an order are not held to this minimum.
        if (position < kMinimumOrderFields) {
            CString line;
            line.Format("Line has been removed - [%s]", reader.GetCurrentLine());
            g_Log.AddLine(line);
            ++removed;
            continue;
        }
        while (!m_bReaderAtEnd) {
            bool ends = false;
            CString next = readField(ends);
            // An empty first field never joins the order before it, so two rows without an order
            // ID become two orders.
            if (next.IsEmpty() || next != orderID) {
                m_strNextField = next;
                m_bNextEndsRecord = ends;
                m_bHaveNextField = true;
                break;
            }
            // The column count starts again for each row, but the cursor does not, so the row's
            // item lands behind those already gathered.
            position = 0;
            StoreField(next, position++, false, cursor);
            while (!ends)
                StoreField(readField(ends), position++, false, cursor);
        }
        return true;
    }
}

// The fields lost their quotes as they were read: stripping a pair again would take the quotes off
// a value that is quoted itself ("Rose Cottage" in quotes).
void CNativeImport::CleanFields() {
    for (int i = 0; i < FieldArray.GetSize(); ++i) {
        // Takes out the space after a pound sign, so that "£ 12.50" becomes "£12.50". The loop
        // runs over the whole array and so covers the item entries as well as the order's columns.
        CString& field = FieldArray[i];
        if (!field.IsEmpty())
            field.Replace("\xC2\xA3 ", "\xC2\xA3");
    }
}

// Once BeginOrder has succeeded, each way out goes through either EndOrder(false) or
// KeepImportedOrder; a new return in between would leave the order open. The count goes up only
// after the order has been kept.
CNativeImport::OrderResult CNativeImport::ImportOrder(long& count, CString& runOrders) {
    CleanFields();
    // Tested before BeginOrder, so there is nothing to close when the order is passed over.
    if (ImportFormat == kFormatPayPal && !PaymentReceived()) {
        if (m_bVerbose)
            g_Log.AddLine("Order ignored, no payment received");
        return OrderResult::Skipped;
    }
    if (!BeginOrder())
        return OrderResult::Failed;
    long orderSeq = -1;
    // Starts as Failed so that an exception inside the block, which never reaches the assignment,
    // is treated as a failed order.
    OrderResult result = OrderResult::Failed;
    // A fault left from the order before would otherwise make WriteWholeOrder refuse this one at
    // its first check.
    ClearValueFault();
    RunReported(kNativeImportTitle, [&] {
        SetErrorStep(-3);
        result = WriteWholeOrder(orderSeq);
    });
    // Skipped and Missing orders end here too, as something may have been written before the
    // result was known. Only a refusal gets a log line at this point, naming the value at fault
    // and the order ID.
    if (result != OrderResult::Kept) {
        EndOrder(false);
        if (result == OrderResult::Refused)
            g_Log.AddLine(ValueFaultLine(Field(kColOrderID)));
        return result;
    }
    if (!KeepImportedOrder(orderSeq))
        return OrderResult::Failed;
    ++count;
    if (!m_bUpdateOrdersOnly) {
        // Appended in place: a run may hold any number of orders. Lines checked as they were
        // written need no second look.
        if (!LinesChecked()) {
            // Builds a list separated by commas, such as "12,15", with no comma in front of the
            // first number.
            if (!runOrders.IsEmpty())
                runOrders += ",";
            runOrders += FormatLongText(orderSeq);
        }
        CString line;
        // WriteCustomers fills the customer slots twice and the delivery customer comes last, so
        // this is the delivery name, which is the buyer's when no other was given.
        line.Format("Order added for: %s", m_arrCustomer[kCustName]);
        g_Log.AddLine(line);
    }
    return result;
}

// The order of the steps matters: the order row needs the customers' numbers, the lines need the
// order's number, and the totals need the amounts gathered from the lines. The value fault is
// tested after each group of steps that may raise one. In update mode no customers, lines or
// totals are written.
CNativeImport::OrderResult CNativeImport::WriteWholeOrder(long& orderSeq) {
    Amounts amounts;
    long invoiceSeq = -1;
    long deliverySeq = -1;
    if (!m_bUpdateOrdersOnly && !WriteCustomers(invoiceSeq, deliverySeq, amounts.split))
        return OrderResult::Failed;
    FillOrderSlots(invoiceSeq, deliverySeq);
    StartAmounts(amounts);
    // A value that cannot be stored as it stands refuses the order: nothing of it is kept.
    if (HasValueFault())
        return OrderResult::Refused;
    bool ignored = false;
    orderSeq = BeginOrderRow(ignored);
    if (orderSeq == -1) {
        // The base has said so in the log; an order to update that is not there is no failed write.
        if (m_bUpdateOrdersOnly && FindOrderSeqBySalesNum(m_arrOrder[kOrderSalesNum]) == -1)
            return OrderResult::Missing;
        return OrderResult::Failed;
    }
    // BeginOrderRow can return a valid number and still ask for the order to be ignored, so this
    // is tested apart from the -1 above.
    if (ignored)
        return OrderResult::Skipped;
    if (!WriteCustomValues(orderSeq))
        return OrderResult::Failed;
    StartPostage(amounts);
    // An empty discount column reads as 0, so no discount line is written for it.
    if (AfxAtof(Field(kColDiscount)) != 0 && !WriteDiscountLine(orderSeq, amounts))
        return OrderResult::Failed;
    if (HasValueFault())
        return OrderResult::Refused;
    if (m_bUpdateOrdersOnly)
        return OrderResult::Kept;
    // Has to come before WriteLines, which takes its items from the same entries.
    ReworkShopItems();
    if (!WriteLines(orderSeq, amounts))
        return OrderResult::Failed;
    FinishTotals(amounts);
    if (HasValueFault())
        return OrderResult::Refused;
    return FinishOrderRow(orderSeq) == -1 ? OrderResult::Failed : OrderResult::Kept;
}

// Writes the invoice customer first, then changes the same slots into the delivery customer. What
// is not overwritten in between carries over from the invoice side.
bool CNativeImport::WriteCustomers(long& invoiceSeq, long& deliverySeq, bool& split) {
    bool deliveryGiven = false;
    // One filled column between the two bounds is enough to count as a delivery address of its
    // own.
    for (int position = kColDeliveryCustomer; position <= kColDeliveryCompany; ++position)
        deliveryGiven = deliveryGiven || !Field(position).IsEmpty();

    const CString invoiceName = InvoiceName();
    for (int i = 0; i < kCustomerSlots; ++i)
        m_arrCustomer[i].Empty();
    CStringArray& slot = m_arrCustomer;
    slot[kCustName] = invoiceName;
    slot[kCustTel] = Field(kColInvoiceTelephone);
    slot[kCustFax] = Field(kColInvoiceFax);
    slot[kCustEmail] = Field(kColInvoiceEmail);
    auto fillAddress = [&](int first, int county, int postcode, int country, int company) {
        // The four address lines are read from neighbouring columns and go into neighbouring
        // slots, so both sets of constants must stay consecutive.
        for (int line = 0; line < 4; ++line)
            slot[kCustAddress1 + line] = Field(first + line);
        slot[kCustCounty] = Field(county);
        slot[kCustPostCode] = Field(postcode);
        slot[kCustCountry] = CountryNameFromCode(Field(country));
        slot[kCustCompany] = Field(company);
    };
    fillAddress(kColInvoiceAddress1, kColInvoiceCounty, kColInvoicePostcode, kColInvoiceCountry,
                kColInvoiceCompany);
    slot[kCustVATNumber] = Field(kColInvoiceVATNumber);
    slot[kCustBuyerID] = Field(kColInvoiceBuyerID);
    // The buyer ID falls back on the e-mail address and, failing that, on the name.
    if (slot[kCustBuyerID].IsEmpty())
        slot[kCustBuyerID] = slot[kCustEmail].IsEmpty() ? slot[kCustName] : slot[kCustEmail];
    invoiceSeq = WriteCustomer(kCustomerInvoice);
    if (invoiceSeq == -1)
        return false;

    slot[kCustName] = DeliveryName(invoiceName);
    auto either = [&](int delivery, int invoice) {
        return Field(delivery).IsEmpty() ? Field(invoice) : Field(delivery);
    };
    // These values fall back on the invoice one by one, so a delivery telephone can stand next to
    // the invoice's e-mail address.
    slot[kCustTel] = either(kColDeliveryTelephone, kColInvoiceTelephone);
    slot[kCustEmail] = either(kColDeliveryEmail, kColInvoiceEmail);
    slot[kCustVATNumber] = either(kColDeliveryVATNumber, kColInvoiceVATNumber);
    slot[kCustBuyerID] = either(kColDeliveryBuyerID, kColInvoiceBuyerID);
    slot[kCustFax] = either(kColDeliveryFax, kColInvoiceFax);
    // The address is taken as a whole or not at all. With only a delivery postcode given, the
    // street lines become empty instead of mixing the buyer's street with another postcode; with
    // nothing given, the invoice address is still in the slots.
    if (deliveryGiven)
        fillAddress(kColDeliveryAddress1, kColDeliveryCounty, kColDeliveryPostcode, kColDeliveryCountry,
                    kColDeliveryCompany);
    if (slot[kCustBuyerID].IsEmpty())
        slot[kCustBuyerID] = slot[kCustEmail].IsEmpty() ? slot[kCustName] : slot[kCustEmail];
    split = ShouldSplitVat(0);
    deliverySeq = WriteCustomer(kCustomerDelivery);
    return deliverySeq != -1;
}

CString CNativeImport::InvoiceName() {
    return WithNames(ShopInvoiceName(), Field(kColInvoiceFirstname), Field(kColInvoiceLastname));
}

CString CNativeImport::DeliveryName(const CString& invoiceName) {
    const CString first = Field(kColDeliveryFirstname);
    const CString last = Field(kColDeliveryLastname);
    CString name = ShopDeliveryName();
    // Nobody named for the parcel: it goes to the buyer.
    if (name.IsEmpty() && first.IsEmpty() && last.IsEmpty())
        return invoiceName;
    // The shop layouts keep the buyer's name when they give no delivery name of their own.
    if (name.IsEmpty() && (ImportFormat == kFormatEkmPowershop || ImportFormat == kFormatStorefrontOnline))
        name = invoiceName;
    return WithNames(name, first, last);
}

// Several fallbacks below apply to new orders only. In update mode such an empty column leaves its
// slot empty, so no made-up value is handed on for an existing order.
void CNativeImport::FillOrderSlots(long invoiceSeq, long deliverySeq) {
    CStringArray& slot = m_arrOrder;
    for (int i = 0; i < kOrderSlots; ++i)
        slot[i].Empty();
    const bool updateOnly = m_bUpdateOrdersOnly;
    const CString nextInvoice = m_pLastInvoiceNumber ? *m_pLastInvoiceNumber : CString();

    slot[kOrderSalesSource] = Field(kColSalesSource);
    if (slot[kOrderSalesSource].IsEmpty() && !updateOnly)
        slot[kOrderSalesSource] = GetOrderTypeName(CubeCartMode ? 10 : 6);
    slot[kOrderSalesNum] = Field(kColOrderNumber);
    // Falls back on the order ID and then on the next invoice number, in update mode too, because
    // the order to update is looked up by this number.
    if (slot[kOrderSalesNum].IsEmpty())
        slot[kOrderSalesNum] = Field(kColOrderID).IsEmpty() ? nextInvoice : Field(kColOrderID);
    slot[kOrderInvoiceNumber] = Field(kColInvoiceNumber);
    if (slot[kOrderInvoiceNumber].IsEmpty() && !updateOnly)
        slot[kOrderInvoiceNumber] = nextInvoice.IsEmpty() ? slot[kOrderSalesNum] : nextInvoice;
    slot[kOrderTransactionID] = Field(kColTransactionID);
    slot[kOrderOrderID] = Field(kColOrderID);
    // Relies on the sales number having been settled above.
    for (int index : {kOrderTransactionID, kOrderOrderID})
        if (slot[index].IsEmpty() && !updateOnly)
            slot[index] = slot[kOrderSalesNum];
    slot[kOrderListedOn] = Field(kColListedOn);

    slot[kOrderCurrency] = Field(kColCurrency);
    // A code such as "GBP" has three characters and is turned into its symbol; one or two
    // characters are taken to be a symbol already, except in the PayPal layout, where the value is
    // always converted.
    if (slot[kOrderCurrency].GetLength() > 2 || ImportFormat == kFormatPayPal)
        slot[kOrderCurrency] = GetCurrencySymbol(slot[kOrderCurrency], m_strImportCurrency);
    if (slot[kOrderCurrency].IsEmpty() && !updateOnly) {
        // The sign in front of the grand total, if it has one.
        CString total = Field(kColGrandTotal);
        total.Trim();
        // The sign is what the stripping removed: "$12.50" has 6 characters and "12.50" has 5, so
        // the first 1 is taken, "$". A total without a sign gives an empty text.
        const CString sign = total.Left(total.GetLength() - StripCurrencySymbol(total).GetLength());
        slot[kOrderCurrency] = GetCurrencySymbol(sign, m_strImportCurrency);
    }

    slot[kOrderPaymentMethod] = Field(kColPaymentMethod);
    slot[kOrderPostalService] = Field(kColShippingMethod);
    slot[kOrderPaypalID] = Field(kColPaypalID);
    slot[kOrderPurchaseOrderNum] = Field(kColPONum);
    slot[kOrderVATNumber] = Field(kColVATNumber);
    slot[kOrderWeight] = Field(kColTotalWeight);
    slot[kOrderShippingInstructions] = Field(kColDeliveryInstructions);
    if (!Field(kColDeliveryInstructions2).IsEmpty())
        slot[kOrderShippingInstructions] += "-" + Field(kColDeliveryInstructions2);
    slot[kOrderFeedbackLeft] = Field(kColFeedbackLeft);
    slot[kOrderNotes] = Field(kColNotes);
    slot[kOrderFeedbackReceived] = Field(kColFeedbackReceived);
    // A new order without fees gets the text for 0, while an update without fees leaves the slot
    // empty.
    if (!(updateOnly && Field(kColFees).IsEmpty()))
        slot[kOrderFees] = MoneyText(AfxAtof(StripCurrencySymbol(Field(kColFees))));
    slot[kOrderColourSeq] = Field(kColColour);
    slot[kOrderCourier] = Field(kColCourier);
    slot[kOrderTrackingID] = Field(kColTrackingID);
    slot[kOrderTrackingInfo] = Field(kColTrackingInfo);
    slot[kOrderInvoiceStatus] = "0";
    slot[kOrderPackingListStatus] = "0";
    // In update mode WriteCustomers has not run and both numbers are still -1, so they must not
    // reach the slots.
    if (!updateOnly) {
        slot[kOrderInvoiceSeq] = FormatLongText(invoiceSeq);
        slot[kOrderDeliverySeq] = FormatLongText(deliverySeq);
    }

    // Follows the raw column, before the date is checked. PrepareLine uses it later to decide
    // whether an item counts as shipped.
    m_bDispatched = !Field(kColDispatchDate).IsEmpty();
    if (!updateOnly)
        slot[kOrderShippedStatus] = m_bDispatched ? "1" : "0";
    if (!(updateOnly && Field(kColTotalItems).IsEmpty()))
        slot[kOrderTotalItems] = FormatLongText(m_bDispatched ? AfxAtol(Field(kColTotalItems)) : 0L);

    // Dates.
    CString orderDate = Field(kColOrderDate);
    if (ImportFormat == kFormatPayPal && !orderDate.IsEmpty())
        orderDate += " ";
    // The column a date that is no date came from is named in the order's refusal.
    const auto date = [&](const CString& text, const char* column) {
        // Remembers whether a fault was there already, so that the column is named only for a
        // fault raised by this date and an earlier one keeps its own.
        const bool before = HasValueFault();
        const CString stored = NormaliseDate(text);
        if (!before && HasValueFault())
            CurrentValueFault().column = column;
        return stored;
    };
    slot[kOrderOrderDate] = date(orderDate, "Order date");
    slot[kOrderInvoiceDate] = date(Field(kColInvoiceDate), "Invoice date");
    slot[kOrderCheckoutDate] = date(Field(kColCheckoutDate), "Checkout date");
    slot[kOrderPaymentDate] = date(Field(kColPaymentDate), "Payment date");
    slot[kOrderDispatchDate] = date(Field(kColDispatchDate), "Dispatch date");
    if (!updateOnly) {
        // The order date is settled first, from the checkout date, the invoice date or the present
        // time in that order; only then can the other two fall back on it.
        if (slot[kOrderOrderDate].IsEmpty())
            slot[kOrderOrderDate] = !slot[kOrderCheckoutDate].IsEmpty() ? slot[kOrderCheckoutDate]
                                    : !slot[kOrderInvoiceDate].IsEmpty()
                                        ? slot[kOrderInvoiceDate]
                                        : CTime::GetCurrentTime().Format("%Y/%m/%d %H:%M");
        for (int index : {kOrderCheckoutDate, kOrderInvoiceDate})
            if (slot[index].IsEmpty())
                slot[index] = slot[kOrderOrderDate];
    }

    // Paid.
    m_bPaid = !Field(kColPaymentDate).IsEmpty() ||
              (!Field(kColPaymentMethod).IsEmpty() && ImportFormat != kFormatEkmPowershop);
    if (!updateOnly) {
        const CString statusText = Field(kColPaymentStatus);
        // Without a status text the code follows from m_bPaid alone. With one, the text decides:
        // it is compared, ignoring case, with the texts of codes 0 to 11, and the first match
        // wins.
        long status = m_bPaid ? 10 : 6;
        if (!statusText.IsEmpty()) {
            status = -1;
            for (long code = 0; code <= 11 && status < 0; ++code)
                if (statusText.CompareNoCase(GetPaymentStatusText(FormatLongText(code), true)) == 0)
                    status = code;
            if (status < 0) {
                CString upper = statusText;
                upper.MakeUpper();
                // Reached only when no code's text matched exactly. A text such as "Payment
                // received OK" then counts as paid through "RECEIVED", and one with none of the
                // three words gets 3.
                const bool success =
                    upper.Find("SUCCESS") >= 0 || upper.Find("RECEIVED") >= 0 || upper.Find("COMPLETED") >= 0;
                status = success ? 10 : 3;
            }
            // The status can turn m_bPaid on but never off, so an order with a payment date stays
            // paid here whatever its status text says.
            if (status == 1 || status == 10) {
                m_bPaid = true;
                if (slot[kOrderPaymentMethod].IsEmpty())
                    slot[kOrderPaymentMethod] = "Paid";
            }
        }
        slot[kOrderPaymentStatus] = FormatLongText(status);
        // Comes after the status, which may just have marked the order as paid.
        if (slot[kOrderPaymentDate].IsEmpty() && m_bPaid)
            slot[kOrderPaymentDate] = slot[kOrderOrderDate];
    } else if (slot[kOrderDispatchDate].IsEmpty() && m_bDispatched) {
        // Reached when the dispatch column held something but no date came out of it.
        slot[kOrderDispatchDate] = slot[kOrderOrderDate];
    }
}

// Left out for Pinnacle Cart, where StoreField has already used the first custom column for the
// item. The base method of the same name does the writing, hence the qualified call.
bool CNativeImport::WriteCustomValues(long orderSeq) {
    if (ImportFormat == kFormatPinnacleCart)
        return true;
    bool any = false;
    for (int i = 1; i <= kCustomValueCount; ++i) {
        // The values are counted from 1, so value 1 comes from kColCustom1 itself; entry 0 is kept
        // for the order's number.
        m_arrCustomValues[i] = Field(kColCustom1 + i - 1);
        any = any || !m_arrCustomValues[i].IsEmpty();
    }
    if (!any)
        return true;
    m_arrCustomValues[0] = FormatLongText(orderSeq);
    return COrderImport::WriteCustomValues() != -1;
}

// Completes an item's entries in place and returns false for one without ID, SKU and title, which
// is how WriteLines finds the end of the list. The fallbacks build on each other: an item with
// only a title gets an ID cut from it to 6, and that ID then serves as its SKU.
bool CNativeImport::PrepareLine(int item) {
    CString& id = ItemEntry(item, kItemID);
    CString& title = ItemEntry(item, kItemTitle);
    CString& sku = ItemEntry(item, kItemSKU);
    if (id.IsEmpty())
        id = !sku.IsEmpty() ? sku : CutText(title, 6);
    if (id.IsEmpty())
        return false;
    if (sku.IsEmpty())
        sku = id;
    if (title.IsEmpty())
        title = sku;
    CString& quantity = ItemEntry(item, kItemQty);
    // Checked before a quantity below 1 is taken as 1: "three" is not a quantity of 1.
    CheckNumberField(quantity, "Item quantity");
    // An empty quantity or "0" becomes "1"; "2.5" reads as 2 and is left as it stands.
    if (AfxAtol(quantity) < 1)
        quantity = "1";
    CString& shipped = ItemEntry(item, kItemShippedQty);
    // In the Pinnacle Cart layout it holds the product's options.
    if (ImportFormat == kFormatPinnacleCart && !shipped.IsEmpty())
        title += " : " + shipped;
    // Has to follow the title step, as it overwrites the options: "Shirt" with "Large" has become
    // "Shirt : Large" by now, and the entry is free for the real shipped quantity.
    shipped = m_bDispatched ? quantity : CString("0");
    return true;
}

// Takes the items in turn up to the first that PrepareLine rejects, adding to the amounts that
// FinishTotals works with afterwards. A line that cannot be written makes the whole order fail.
bool CNativeImport::WriteLines(long orderSeq, Amounts& amounts) {
    for (int item = 0; PrepareLine(item); ++item) {
        ++amounts.items;
        // Emptied for each item, before LineAmounts, so that no value of the previous line carries
        // over.
        for (int i = 0; i < kLineSlots; ++i)
            m_arrOrderLine[i].Empty();
        LineAmounts(item, amounts);
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = ItemEntry(item, kItemID);
        slot[kLineItemTitle] = ItemEntry(item, kItemTitle);
        slot[kLineSKU] = ItemEntry(item, kItemSKU);
        slot[kLineQty] = ItemEntry(item, kItemQty);
        slot[kLineWeight] = ItemEntry(item, kItemWeight);
        slot[kLineShipped] = ItemEntry(item, kItemShippedQty);
        slot[kLineOrderSeq] = FormatLongText(orderSeq);
        // Products are looked up by the native code column, whatever the date layout is.
        const long dateLayout = SetChannel(4);
        LookupLineProduct(-1.0);
        UpdateStockForLine();
        // Puts back the layout that was set before the lookup, ahead of the line being written.
        SetChannel(dateLayout);
        if (WriteOrderLine() == -1)
            return false;
        // Runs only after the item's own line has been written.
        AddComponentLines();
    }
    return true;
}
