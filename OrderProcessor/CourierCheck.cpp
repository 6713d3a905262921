/*
 * Finds out whether a courier has delivered an order by fetching web pages and cutting fields out
 * of their text with fixed markers. CheckDelivery builds the address from the order number and
 * custom values, picks a reader by the courier's address, fetches, and hands the findings to
 * Report, which logs, notes and stores them. The extraction helpers share a position that moves
 * forward through the page, so the order of the reads has to match the order of the fields. A
 * consignment number in custom value 21 changes which address is fetched, or spares a fetch, on a
 * later check.
 */
#include "OrderProcessor/CourierCheck.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "OrderProcessor/DeliveryCustomSet.h"
#include "OrderProcessor/UrlFetch.h"

#include <cctype>
#include <string>

namespace {

constexpr const char* kTableMarker = ">More Info</a></td>";
constexpr const char* kCellStart = "<td align=\"left\">";
constexpr const char* kCellEnd = "</td>";
constexpr const char* kLabelStart = "lblDeliveryDate_0\">";
constexpr const char* kLabelEnd = "</span>";
constexpr const char* kFontCellMarker = "Con Items";
// Stops short of the two digits and the closing "%]", which FillCustomValue checks itself.
constexpr const char* kCustomToken = "[%CUSTOM_ENTERED";
constexpr int kHighestCustomValue = 50;

void LogCourierCheck(const CString& text) {
    g_Log.AddLine(text);
}

// One trailing "<" (the start of the closing tag the end marker lacks) and trailing blanks go.
CString TrimCell(CString text) {
    // The "<" is looked for before the blanks go, so "12 Mar <" becomes "12 Mar", while a "<"
    // followed by a blank stays.
    if (!text.IsEmpty() && text[text.GetLength() - 1] == '<')
        text = text.Left(text.GetLength() - 1);
    text.TrimRight();
    return text;
}

} // namespace

CourierSettings CourierSettings::Read(const CString& website, const CString& website2) {
    CourierSettings settings;
    settings.sWebsite = website;
    settings.sWebsite2 = website2;
    CRegistryKey key;
    settings.sTableCourier =
        key.ReadString(RegKeyOrderProcessing, kCourierSubkey, kSettingTableCourier, kDefaultTableCourier);
    settings.sConsignmentCourier = key.ReadString(RegKeyOrderProcessing, kCourierSubkey,
                                                  kSettingConsignmentCourier, kDefaultConsignmentCourier);
    const long timeout =
        key.ReadLong(RegKeyOrderProcessing, kCourierSubkey, kSettingCourierTimeout, kDefaultCourierTimeout);
    // Accepts 1 to 3600 seconds. A stored 0, -5 or 3601 gives the default of 30, so a bad setting
    // can neither remove the limit nor stretch it beyond an hour.
    settings.nTimeoutSeconds =
        timeout > 0 && timeout <= 3600 ? static_cast<int>(timeout) : kDefaultCourierTimeout;
    return settings;
}

// The settings are copied, but the database and the note writer are held by reference and must
// outlive this object.
CCourierCheck::CCourierCheck(const CourierSettings& settings, CDBAccess& database, COrderNoteWriter& notes)
    : m_settings(settings), m_database(database), m_notes(notes) {}

// With position 0, the start marker <td align="left"> and the page text <td
// align="left">AB12</td>, the text begins at 17, the end marker is found at 21, "AB12" is returned
// and position becomes 21. An empty result does not tell an empty cell from a missing marker;
// position moves for the first and stays for the second.
CString CCourierCheck::ExtractBetween(const CString& start, const CString& page, int& position,
                                      const CString& end) {
    CString result;
    const int found = page.Find(start, position);
    if (found >= 0) {
        const int from = found + start.GetLength();
        const int to = page.Find(end, from);
        if (to >= 0) {
            result = TrimCell(page.Mid(from, to - from));
            position = to;
        }
    }
    // Runs after the trimming, so a blank that stood before a trailing "&nbsp;" remains in the
    // result.
    result.Replace("&nbsp;", "");
    return result;
}

CString CCourierCheck::ExtractFontCell(const CString& page, int& position, const CString& end) {
    const int cell = page.Find("<TD>", position);
    if (cell < 0)
        return CString();
    const int size = page.Find("SIZE=2>", cell);
    if (size < 0)
        return CString();
    // 7 is the length of "SIZE=2>"; change both together.
    const int from = size + 7;
    const int to = page.Find(end, from);
    if (to < 0)
        return CString();
    // Moved only when all three markers were found, so a failed read leaves the next one to search
    // from the same place.
    position = to;
    return TrimCell(page.Mid(from, to - from));
}

CString CCourierCheck::EncodeForUrl(const CString& value) {
    static const char* const kHex = "0123456789ABCDEF";
    CString encoded;
    for (int i = 0; i < value.GetLength(); ++i) {
        // The unsigned value is needed for isalnum and for the two table indexes below, which a
        // negative char would put out of range.
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // isalnum follows the locale and may accept bytes above 0x7F; the second test makes sure
        // they are encoded. "A&B 1" becomes "A%26B%201".
        if (std::isalnum(c) && c < 0x80) {
            encoded += static_cast<char>(c);
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

CString CCourierCheck::FillCustomValue(const CString& address, long nOrderSeq) {
    const int tokenLength = static_cast<int>(std::char_traits<char>::length(kCustomToken));
    // Text that turns out to be no placeholder is stepped over and the search goes on behind it.
    // The first valid placeholder ends the method, so one with a different number later in the
    // address stays as it is.
    for (int at = address.Find(kCustomToken); at >= 0; at = address.Find(kCustomToken, at + 1)) {
        const CString digits = address.Mid(at + tokenLength, 2);
        if (digits.GetLength() != 2 || !std::isdigit(static_cast<unsigned char>(digits[0])) ||
            !std::isdigit(static_cast<unsigned char>(digits[1])) ||
            address.Mid(at + tokenLength + 2, 2) != "%]")
            continue;
        // "07" gives 7 and so column C7. The limits below keep the column name between C1 and C50.
        const int number = (digits[0] - '0') * 10 + (digits[1] - '0');
        if (number < 1 || number > kHighestCustomValue)
            continue;
        CString sql;
        sql.Format("SELECT [C%d] from [TCustomValues] where [nOrderSeq] = %ld", number, nOrderSeq);
        CString filled = address;
        // The placeholder is 20 characters long, 16 for the token and 4 for the digits and "%]".
        // The value is encoded so that a character such as "&" in it cannot change the address's
        // structure.
        filled.Replace(address.Mid(at, tokenLength + 4), EncodeForUrl(QueryValueText(m_database, sql)));
        return filled;
    }
    return address;
}

// The table courier is tested first and wins if an address contains both settings. An address that
// contains neither is read as a font-cell page.
CCourierCheck::Reader CCourierCheck::ChooseReader(const CString& address) const {
    // An empty setting names no courier (every address would contain it).
    if (!m_settings.sTableCourier.IsEmpty() && address.Find(m_settings.sTableCourier) >= 0)
        return Reader::Table;
    if (!m_settings.sConsignmentCourier.IsEmpty() && address.Find(m_settings.sConsignmentCourier) >= 0)
        return Reader::ConsignmentFeed;
    return Reader::FontCell;
}

DeliveryOutcome CCourierCheck::CheckDelivery(long nOrderSeq, const CString& sOrderID, bool memo,
                                             bool storeDelivery) {
    const Order order{nOrderSeq, sOrderID, memo, storeDelivery};
    if (m_settings.sWebsite.IsEmpty()) {
        LogCourierCheck("No website to check deliveries from is set (Options).");
        return DeliveryOutcome::CourierUnreachable;
    }
    CString address = m_settings.sWebsite;
    address.Replace("[%ORD_NUM%]", EncodeForUrl(sOrderID));
    address = FillCustomValue(address, nOrderSeq);
    CString sql;
    // Custom value 21 holds the consignment number that Report stores, so it is filled once an
    // earlier check with storing has found one.
    sql.Format("SELECT [C21] from [TCustomValues] where [nOrderSeq] = %ld", nOrderSeq);
    const CString stored = QueryValueText(m_database, sql);

    // Chosen from the first address, before sWebsite2 may replace it below; the second address has
    // no say in the reader.
    const Reader reader = ChooseReader(address);
    bool secondAddress = false;
    if (reader == Reader::FontCell && !stored.IsEmpty()) {
        address = m_settings.sWebsite2;
        // Spelled with "]" and no percent sign after the digits, a form FillCustomValue does not
        // take for a placeholder.
        address.Replace("[%CUSTOM_ENTERED21]", EncodeForUrl(stored));
        secondAddress = true;
    }
    CString page;
    // The feed needs no page once the consignment number is known. The table page is fetched
    // even then: its number alone never tells that the parcel arrived.
    if (reader != Reader::ConsignmentFeed || stored.IsEmpty()) {
        // Any result other than 0 counts as a failed fetch and ends the check before anything is
        // logged as delivered or stored.
        if (FetchUrlWithTimeout(page, address, m_settings.nTimeoutSeconds, m_settings.nDelaySeconds) != 0) {
            LogCourierCheck("Error contacting courier site.");
            return DeliveryOutcome::CourierUnreachable;
        }
    }
    if (reader != Reader::ConsignmentFeed) {
        const PageFindings found =
            reader == Reader::Table ? ReadTablePage(page) : ReadFontCellPage(page, secondAddress);
        // Without the reader's first marker nothing reaches Report, so custom values stored
        // earlier are not overwritten with empty ones.
        if (!found.bFound) {
            NotDeliveredYet(order);
            return DeliveryOutcome::NotDelivered;
        }
        return Report(order, reader, found);
    }

    // The page is empty when a number was stored, as the fetch was skipped; it is read only in the
    // other case.
    const CString consignment = stored.IsEmpty() ? ReadConsignmentNumber(page) : stored;
    if (consignment.IsEmpty()) {
        NotDeliveredYet(order);
        return DeliveryOutcome::NotDelivered;
    }
    CString feedAddress = m_settings.sWebsite2;
    feedAddress.Replace("[%ORD_NUM%]", EncodeForUrl(sOrderID));
    feedAddress.Replace("[%CONSIGN_NUM%]", EncodeForUrl(consignment));
    CString feed;
    // A feed that does not answer passes the order over; the run goes on.
    if (FetchUrlWithTimeout(feed, feedAddress, m_settings.nTimeoutSeconds, m_settings.nDelaySeconds) != 0)
        return DeliveryOutcome::NotDelivered;
    PageFindings found = ReadConsignmentFeed(feed);
    // The feed reader returns no number, and Report needs it for its log lines and for custom
    // value 21.
    found.sConsignment = consignment;
    return Report(order, reader, found);
}

void CCourierCheck::NotDeliveredYet(const Order& order) {
    CString line;
    line.Format("Not on Courier system (yet) [%s]", order.sOrderID);
    LogCourierCheck(line);
}

DeliveryOutcome CCourierCheck::Report(const Order& order, Reader reader, const PageFindings& found) {
    const bool feed = reader == Reader::ConsignmentFeed;
    // The table page gives no time; the feed no items.
    bool delivered = !found.sDate.IsEmpty() && !found.sSignatory.IsEmpty();
    // With the next condition this gives each reader its own required fields: date, signatory and
    // items for the table page; date, signatory and time for the feed; all four for the font-cell
    // page. Requiring a field that a reader cannot supply would keep its orders undelivered for
    // good.
    if (reader != Reader::ConsignmentFeed)
        delivered = delivered && !found.sItems.IsEmpty();
    if (reader != Reader::Table)
        delivered = delivered && !found.sTime.IsEmpty();
    if (delivered) {
        CString first, second;
        if (reader == Reader::Table)
            first.Format("%s (%s) has been delivered on %s", order.sOrderID, found.sConsignment, found.sDate);
        else
            first.Format("%s (%s) has been delivered on %s:%s", order.sOrderID, found.sConsignment,
                         found.sDate, found.sTime);
        if (feed)
            second.Format(" %s signed for", found.sSignatory);
        else
            second.Format(" %s signed for %s items", found.sSignatory, found.sItems);
        LogCourierCheck(first);
        LogCourierCheck(second);
        // The second line begins with a blank, so the two join into one readable sentence in the
        // memo.
        if (order.bMemo)
            m_notes.AppendOrderNote(order.nOrderSeq, first + second);
    }
    // Does not depend on delivered: a parcel still on its way has its number and status stored
    // too, and the next check can start from that number.
    if (order.bStore) {
        DeliveryValues values{found.sConsignment, found.sDate + " " + found.sTime, found.sItems,
                              found.sSignatory, found.sStatus};
        // Unset rather than empty, because the feed says nothing about the number of items.
        if (feed)
            values.sC23.reset();
        StoreDeliveryValues(m_database, order.nOrderSeq, values);
    }
    // The page readers say so only when they store; the feed always.
    const bool tell = feed ? found.sSignatory.IsEmpty()
                           : order.bStore && found.sItems.IsEmpty() && found.sSignatory.IsEmpty();
    // Needs a consignment number as proof that the courier knows the parcel; without one, nothing
    // is said here.
    if (tell && !found.sConsignment.IsEmpty()) {
        CString line;
        line.Format("In Courier system but not delivered [%s]", order.sOrderID);
        LogCourierCheck(line);
    }
    return delivered ? DeliveryOutcome::Delivered : DeliveryOutcome::NotDelivered;
}

// Reads strictly in page order from the marker on. The two calls whose result is dropped are there
// to move position past cells that are not wanted; removing one would shift every later field by a
// cell.
CCourierCheck::PageFindings CCourierCheck::ReadTablePage(const CString& page) {
    PageFindings found;
    int position = page.Find(kTableMarker);
    if (position < 0)
        return found;
    found.bFound = true;
    found.sConsignment = ExtractBetween(kCellStart, page, position, kCellEnd);
    ExtractBetween(kCellStart, page, position, kCellEnd);
    found.sStatus = ExtractBetween(kCellStart, page, position, kCellEnd);
    found.sDate = ExtractBetween(kLabelStart, page, position, kLabelEnd);
    ExtractBetween(kCellStart, page, position, kCellEnd);
    found.sSignatory = ExtractBetween(kCellStart, page, position, kCellEnd);
    found.sItems = ExtractBetween(kLabelStart, page, position, kLabelEnd);
    return found;
}

CCourierCheck::PageFindings CCourierCheck::ReadFontCellPage(const CString& page, bool secondAddress) {
    PageFindings found;
    int position = page.Find(kFontCellMarker);
    if (position < 0)
        return found;
    found.bFound = true;
    // Ends at "<BR>", before the cell is over; the next read searches for a new "<TD>" and so
    // passes over the rest of it.
    found.sConsignment = ExtractFontCell(page, position, "<BR>");
    // Steps over the extra cell, without which the date would be taken from the wrong one.
    if (secondAddress)
        ExtractFontCell(page, position, "/FONT");
    found.sDate = ExtractFontCell(page, position, "/FONT");
    found.sTime = ExtractFontCell(page, position, "/FONT");
    found.sItems = ExtractFontCell(page, position, "/FONT");
    found.sSignatory = ExtractFontCell(page, position, "/FONT");
    found.sStatus = ExtractFontCell(page, position, "/FONT");
    return found;
}

CString CCourierCheck::ReadConsignmentNumber(const CString& page) {
    int position = 0;
    // "<h1>Consignment 12345</h1>" gives "12345".
    return ExtractBetween("<h1>Consignment ", page, position, "</h1>");
}

CCourierCheck::PageFindings CCourierCheck::ReadConsignmentFeed(const CString& feed) {
    PageFindings found;
    found.bFound = true;
    int position = 0;
    found.sDate = ExtractBetween("<poddate>", feed, position, "</poddate>");
    found.sTime = ExtractBetween("<podtime>", feed, position, "</podtime>");
    found.sSignatory = ExtractBetween("<signature>", feed, position, "</signature>");
    // The last status message of the feed.
    for (;;) {
        // Each pass reads one message in the feed's order of time, date and status. Time and date
        // serve to move on and to notice the end; neither is kept.
        const CString time = ExtractBetween("<messtime>", feed, position, "</messtime>");
        const CString date = ExtractBetween("<messdate>", feed, position, "</messdate>");
        CString text = ExtractBetween("<status code=\"", feed, position, "</status>");
        if (time.IsEmpty() && date.IsEmpty() && text.IsEmpty())
            break;
        // The start marker stops inside the code attribute, so the text looks like 12">Delivered,
        // and cutting behind "> leaves "Delivered".
        const int codeEnd = text.Find("\">");
        if (codeEnd >= 0)
            text = text.Mid(codeEnd + 2);
        // Ends on a message without text and keeps the status of the one before. Going on only
        // with text also guarantees that position has moved, so the loop cannot run forever.
        if (text.IsEmpty())
            break;
        found.sStatus = text;
    }
    return found;
}
