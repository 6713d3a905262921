#pragma once
// The shipping details of one order as the shipping page edits them: read and written with bound
// values, marking the order shipped through the orders object's ship action, and the checks of a
// new order's invoice number.
#include "Platform/Afx/String.h"

class CDBAccess;
class CWendleOrdersDlg;

struct OrderShippingTexts {
    CString sPostalService;
    CString sShippingInstructions;
    CString sCourier;
    CString sTrackingID;
    CString sTrackingInfo;
    // As stored, "%Y/%m/%d %H:%M", or empty.
    CString sDispatchDate;
    CString sSalesNum;
};

class COrderShippingDetails {
public:
    // The order's shipping details; false when the order cannot be read (the texts stay as
    // they were).
    static bool Load(CDBAccess& database, long orderSeq, OrderShippingTexts& texts);
    // Writes the five texts and, when given, the dispatch date, in one transaction. The stored
    // dispatch date is not read from texts.
    static bool Save(CDBAccess& database, long orderSeq, const OrderShippingTexts& texts,
                     const CString* dispatchDate);

    // Ships the order at once through the orders object's ship action (the marketplace first when
    // the object's shipping options say so). Returns the dispatch date that action stored, or
    // empty when it set none (the order was shipped already, or the marketplace kept it back).
    static CString MarkShipped(CWendleOrdersDlg& window, long orderSeq);

    // "%04d/%02d/%02d %02d:%02d" from the day of one value and the time of the other.
    static CString DispatchStamp(int year, int month, int day, int hour, int minute);

    // Whether any order has the number as its invoice number or sales number.
    static bool IsInvoiceNumberUsed(CDBAccess& database, const CString& number);

    // "LastPostageType" under "\LastOrderLineDetails": the postal service a page starts with.
    static CString LastPostageType();
    static void StoreLastPostageType(const CString& postalService);
};
