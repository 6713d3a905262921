#pragma once
// Whether a courier has delivered an order: the courier's address for the order, its page fetched
// under the fetch's time limit, read by one of three readers (a table page, a font-cell page, a
// consignment page with its XML status feed), the result logged, noted in the memo and stored in
// custom values 21 to 25. Lines go to the run log at the caller's indent.
#include "Platform/Afx/String.h"

class CDBAccess;
struct DeliveryValues;

// Settings under "\FennickDelivery" of the order-processing key.
inline constexpr const char* kCourierSubkey = "\\FennickDelivery";
// The address starts that choose the table reader and the consignment reader.
inline constexpr const char* kSettingTableCourier = "TableCourierAddress";
inline constexpr const char* kSettingConsignmentCourier = "ConsignmentCourierAddress";
// Seconds a page may take, the wait for another program's transfer included.
inline constexpr const char* kSettingCourierTimeout = "CourierTimeout";
inline constexpr const char* kDefaultTableCourier = "https://track.swiftline-parcels.co.uk";
inline constexpr const char* kDefaultConsignmentCourier = "http://www.carrowfreight.co.uk";
inline constexpr int kDefaultCourierTimeout = 30;

struct CourierSettings {
    // The mapping addresses "Website" and "Website2" as the run holds them.
    CString sWebsite;
    CString sWebsite2;
    CString sTableCourier = kDefaultTableCourier;
    CString sConsignmentCourier = kDefaultConsignmentCourier;
    int nTimeoutSeconds = kDefaultCourierTimeout;
    // The pause between opening a page and reading it.
    int nDelaySeconds = 1;

    // The hosts and the time limit from the settings, with the run's two addresses.
    static CourierSettings Read(const CString& website, const CString& website2);
};

// Where a delivered order's note goes: the run appends it to the order's memo.
class COrderNoteWriter {
public:
    virtual ~COrderNoteWriter() = default;
    virtual void AppendOrderNote(long nOrderSeq, const CString& note) = 0;
};

enum class DeliveryOutcome {
    NotDelivered,
    Delivered,
    // The courier's page did not come within the limit: the run stops after this order.
    CourierUnreachable,
};

class CCourierCheck {
public:
    // database is the run's connection: the custom values are read and written on it.
    CCourierCheck(const CourierSettings& settings, CDBAccess& database, COrderNoteWriter& notes);

    // memo and storeDelivery are the mapping's flags. A failed write of the custom values is
    // thrown (CDBException) for the run to report.
    DeliveryOutcome CheckDelivery(long nOrderSeq, const CString& sOrderID, bool memo, bool storeDelivery);

    // The text between the start marker (searched from position) and the end marker after it,
    // one trailing "<" and trailing white space removed; position moves to the end marker. Either
    // marker missing: empty, position unchanged. "&nbsp;" is removed in every case.
    static CString ExtractBetween(const CString& start, const CString& page, int& position,
                                  const CString& end);
    // The text of the next font cell ("<TD>", then "SIZE=2>") up to the end marker, trimmed as
    // above; position moves to the end marker. Empty, position unchanged, when one is missing.
    static CString ExtractFontCell(const CString& page, int& position, const CString& end);
    // The value as it may stand in an address: everything but letters, digits and "-._~"
    // percent-encoded.
    static CString EncodeForUrl(const CString& value);
    // The address with its first "[%CUSTOM_ENTEREDnn%]" (nn 01 to 50) replaced, every occurrence,
    // by custom value nn of the order. Other text after "[%CUSTOM_ENTERED" is no placeholder.
    CString FillCustomValue(const CString& address, long nOrderSeq);

    // What a courier's page says of one parcel. bFound: the page has the reader's first marker.
    struct PageFindings {
        bool bFound = false;
        CString sConsignment;
        CString sDate;
        CString sTime;
        CString sItems;
        CString sSignatory;
        CString sStatus;
    };
    static PageFindings ReadTablePage(const CString& page);
    // secondAddress: the page of "Website2", which has one more cell before the date.
    static PageFindings ReadFontCellPage(const CString& page, bool secondAddress);
    // The number on the consignment page; empty when it shows none.
    static CString ReadConsignmentNumber(const CString& page);
    // The feed's proof of delivery (date, time, signatory) and its last status; no number.
    static PageFindings ReadConsignmentFeed(const CString& feed);

private:
    enum class Reader { Table, FontCell, ConsignmentFeed };

    struct Order {
        long nOrderSeq;
        CString sOrderID;
        bool bMemo;
        bool bStore;
    };

    Reader ChooseReader(const CString& address) const;
    // Logs, notes and stores what the reader found; whether the order counts as delivered.
    DeliveryOutcome Report(const Order& order, Reader reader, const PageFindings& found);
    void NotDeliveredYet(const Order& order);

    CourierSettings m_settings;
    CDBAccess& m_database;
    COrderNoteWriter& m_notes;
};
