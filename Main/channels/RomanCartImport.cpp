/*
 * Turns a zip of three delimited files into orders, customers, order lines and custom values.
 * PrepareWorkFile unpacks and checks the zip, keeps line and custom rows in memory by order
 * number, and writes the orders file with its split records joined. The Fill methods then move the
 * current record into the base's slots, and WriteLines finds the kept rows by the same number.
 * m_Order links these steps: FillOrder resets it and sets the rate, WriteLines uses the rate and
 * counts items, FillTotals stores the count, so they must run in that order.
 */
#include "Main/channels/RomanCartImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/ZipFunctions.h"
#include "Common/Files/ZippedOrderFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/RomanCartCustom.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/FileColumns.h"
#include "Main/import/FileImportSteps.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/CodePage.h"
#include "Platform/Win/ScratchFolder.h"
#include "Platform/Win/System.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

namespace {

// Positions in an orders record. They must follow the Orders header in kPlaces name for name,
// since Field takes a position and not a name. The last entry is the number of columns, 46, which
// ImportParameters gives as the only layout.
enum OrderColumn : int {
    kSalesMainId,
    kCompanyName,
    kTitle,
    kFirstName,
    kLastName,
    kAddress1,
    kAddress2,
    kTown,
    kCounty,
    kPostcode,
    kCountry,
    kState,
    kDeliveryCompanyName,
    kDeliveryTitle,
    kDeliveryFirstName,
    kDeliveryLastName,
    kDeliveryAddress1,
    kDeliveryAddress2,
    kDeliveryTown,
    kDeliveryCounty,
    kDeliveryPostcode,
    kDeliveryCountry,
    kDeliveryState,
    kPhone,
    kEmail,
    kSubtotal,
    kDiscount,
    kTotalPrice,
    kPricesIncludeTax,
    kTotalTax,
    kPromotionDiscount,
    kTotalShipping,
    kShippingType,
    kCreatedDate,
    kStatus,
    kPaymentProvider,
    kCustomerEmailSent,
    kStoreEmailSent,
    kCurrencyCode,
    kAcceptedTerms,
    kSourced,
    kShippingStatusDate,
    kShippingStatus,
    kStatusDate,
    kAcceptsEmails,
    kDeliveryPhone,
    kOrderColumns,
};

// Positions in a kept row of the lines file, in the order of its header in kPlaces; ReadKeptFile
// has the columns put in that order before it packs a row.
enum LineColumn : int { kLineKey, kItemCode, kItemName, kPrice, kQuantity, kLineColumns };
// As the lines file's header names them, for a refusal to name one.
constexpr const char* kLineColumnNames[kLineColumns] = {"salesmainid", "itemcode", "itemname", "price",
                                                        "quantity"};
// The same for the custom fields file. In both, position 0 is the order number that the kept rows
// are filed under.
enum CustomColumn : int { kCustomKey, kFieldName, kFieldValue, kCustomColumns };

constexpr const char* kKeyColumn = "salesmainid";
constexpr char kSeparator = '|';

struct PlaceOfFile {
    const char* name;
    const char* ordinal;
    const char* header;
};

// Indexed by FilePlace, so the entries stand in the order the zip must list its files. Each header
// serves both to recognise a file and to set the column order its rows are read in.
const PlaceOfFile kPlaces[] = {
    {"Orders", "first",
     "salesmainid|companyname|title|firstname|lastname|address1|address2|town|county|postcode|country|"
     "state|dcompanyname|dtitle|dfirstname|dlastname|daddress1|daddress2|dtown|dcounty|dpostcode|"
     "dcountry|dstate|phone|email|subtotal|discount|totalprice|priceincludestax|totaltax|promdiscount|"
     "totalshipping|actualshippingtype|createddate|status|psp|customeremailsent|storeemailsent|"
     "currencycode|acceptedtsandcs|sourced|shippingstatusdate|shippingstatus|statusdate|acceptsemails|"
     "dphone"},
    {"Order Lines", "second", "salesmainid|itemcode|itemname|price|quantity"},
    {"Custom fields", "third", "salesmainid|Extrafieldname|Extrafieldvalue"},
};

// A row may carry this many fields beyond its header's before it is taken for a broken one.
constexpr long kExtraFields = 50;
// What a custom value column holds.
constexpr int kCustomValueLength = 254;

// In capitals because IsPaid raises the status to capitals before it searches for them.
const char* const kUnpaidStates[] = {"NOT AUTHORISED", "NOT PAID", "NOT COMPLETED",
                                     "CANCELLED",      "DECLINED", "ERROR"};

// Where a physical line leaves the record it belongs to: inside a quoted field or not, and
// whether the next character begins a field. Quotes count only at the start of a field, as the
// reader takes them.
struct QuoteState {
    bool inQuotes = false;
    bool atFieldStart = true;
};

// Counts the separators outside quotes and leaves in state how the line ended, so that the next
// physical line can carry on from there. For 12|"a|b"|x the result is 2, as the middle separator
// is text. In 5" pipe the quote comes after the field's start and opens nothing.
long CountSeparators(std::string_view line, QuoteState& state) {
    long count = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (state.inQuotes) {
            if (c == '"') {
                // A doubled quote inside quotes is one literal quote: both characters are passed
                // over and the field stays open.
                if (i + 1 < line.size() && line[i + 1] == '"')
                    ++i;
                else
                    state.inQuotes = false;
            }
        } else if (c == kSeparator) {
            ++count;
            state.atFieldStart = true;
        } else {
            if (c == '"' && state.atFieldStart)
                state.inQuotes = true;
            state.atFieldStart = false;
        }
    }
    return count;
}

// The next physical line without its end (CR, LF or CR LF); false at the end of the file.
bool ReadPhysicalLine(std::istream& in, std::string& line) {
    line.clear();
    bool any = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n')
            return true;
        if (c == '\r') {
            // The LF of a CR LF pair is taken here, or it would come back as an empty line of its
            // own.
            if (in.peek() == '\n')
                in.get();
            return true;
        }
        line += static_cast<char>(c);
    }
    // A last line without a line end still counts as a line; only a read that finds no character
    // at all gives false.
    return any;
}

std::set<CString> HeaderNames(const CString& header) {
    std::set<CString> names;
    int start = 0;
    for (int at = header.Find(kSeparator); at >= 0; at = header.Find(kSeparator, start)) {
        names.insert(header.Mid(start, at - start));
        start = at + 1;
    }
    // The last name has no separator after it, so the loop leaves it over.
    names.insert(header.Mid(start));
    return names;
}

CString Upper(CString text) {
    text.MakeUpper();
    return text;
}

// Empty parts are not trimmed away: three empty ones give two blanks, and FillCustomer compares
// with exactly that to see that no delivery name was given.
CString NameOf(const CString& title, const CString& first, const CString& last) {
    CString name;
    name.Format("%s %s %s", title, first, last);
    return name;
}

CString ZipRefusal(int result) {
    switch (result) {
    case ZipUnsafeEntry:
        return "an entry would be written outside its folder";
    case ZipDuplicateName:
        return "two of its entries would be written to one file";
    case ZipOverLimit:
        return "it holds more entries or unpacks to more data than an order file may";
    case ZipCheckFailed:
        return "an entry is protected by a password or damaged";
    case ZipNoBuffer:
    case ZipCannotCreate:
    case ZipWriteFailed:
        return "its files could not be written in the program folder";
    // A result without a wording of its own is shown by its number, so that the log still tells
    // one failure from another.
    default: {
        CString reason;
        reason.Format("it could not be read as a zip (%d)", result);
        return reason;
    }
    }
}

// A kept row as one string: each field's length (four bytes), then its bytes.
std::string PackedRow(const CStringArray& fields) {
    size_t size = 0;
    for (int i = 0; i < fields.GetSize(); ++i)
        size += sizeof(uint32_t) + fields[i].str().size();
    std::string packed;
    packed.reserve(size);
    for (int i = 0; i < fields.GetSize(); ++i) {
        const std::string& field = fields[i].str();
        // With the length in front, a field may hold separators, quotes or line ends without any
        // escaping. "A1" and an empty field pack to 4 + 2 + 4 + 0 = 10 bytes. The length is in the
        // machine's own byte order, which does because the packed rows stay in memory.
        const auto length = static_cast<uint32_t>(field.size());
        packed.append(reinterpret_cast<const char*>(&length), sizeof length);
        packed.append(field);
    }
    return packed;
}

CStringArray UnpackedRow(const std::string& packed) {
    CStringArray fields;
    for (size_t at = 0; at + sizeof(uint32_t) <= packed.size();) {
        uint32_t length = 0;
        // Copied rather than read through a pointer, since after a field of odd length the next
        // length does not lie on a four-byte boundary.
        std::memcpy(&length, packed.data() + at, sizeof length);
        at += sizeof length;
        fields.Add(CString(packed.substr(at, length)));
        at += length;
    }
    return fields;
}

} // namespace

ChannelImportParameters CRomanCartImport::ImportParameters() {
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("RomanCart Import Base");
    parameters.separator = kSeparator;
    parameters.expectedHeader = kPlaces[kOrdersFile].header;
    parameters.keyColumn = kKeyColumn;
    parameters.keepQuotesInRewrite = false;
    parameters.layouts = {{kOrderColumns, CString()}};
    return parameters;
}

CRomanCartImport::CRomanCartImport(const OrderImporterValues& values)
    : CChannelFileImport(ImportParameters(), values) {}

// Fills the two row maps from the second and third files and writes the joined orders file to the
// path in second. The maps are cleared first, so that no rows of an earlier file are matched with
// this one's orders. False means that the file as a whole can't be imported; single bad records
// are only removed and counted.
bool CRomanCartImport::PrepareWorkFile(const CString& copy, const CString& second) {
    m_Lines.clear();
    m_CustomFields.clear();
    m_OrdersRead.clear();
    CString line;
    // Unpacked where nothing else lives, and gone with everything in it whatever happens below.
    CScratchFolder unpacked("_Import_", GetProgramFolder());
    CScratchFolder work("_dwd", GetProgramFolder());
    if (!unpacked.IsValid() || !work.IsValid()) {
        g_Log.AddLine("Can't make temporary file");
        return false;
    }
    CStringArray listed;
    const int result =
        ExtractZip(copy, unpacked.Path(), listed, false, true, CString(), CString(), GetOrderFileLimits());
    CStringArray files;
    for (int i = 0; i < listed.GetSize(); ++i) {
        // Entries that start with "** " are messages from the unpacking, not paths. They are
        // logged before the result is tested, so they show up for a failed zip too, and they must
        // not be counted among the three files.
        if (listed[i].Left(3) == "** ")
            g_Log.AddLine(listed[i]);
        else
            files.Add(listed[i]);
    }
    if (result != ZipDone) {
        line.Format("The zip file %s was not unpacked: %s", m_strFilePath, ZipRefusal(result));
        g_Log.AddLine(line);
        return false;
    }
    if (files.GetSize() != kFiles) {
        g_Log.AddLine("The zip file is invalid. There should be 3 files in the zip file");
        g_Log.AddLine("Can't make temporary file");
        return false;
    }
    // The files are told apart by their place in the zip alone, so each one's header is checked
    // before any of them is read as orders, lines or custom fields.
    for (int place = kOrdersFile; place < kFiles; ++place) {
        if (!IsFileOfPlace(static_cast<FilePlace>(place), files[place], GetFileNameFromPath(files[place])))
            return false;
    }

    CRomanCartCustom(GetDatabase()).CreateIfMissing();
    // The column ColumnFor gives to the first extra field name while the table is still empty;
    // later names count on from the highest stored number.
    m_nFirstColumn = CRegistryKey().ReadLong(
        RegKeyOrderProcessing, "\\FNKD", AppendIndexIfAbove(kFirstColumnSetting, m_nSettingsNumber, 0), 1);

    // Both kept files are read in full here, because the scratch folders go when this method
    // returns and WriteLines needs the rows after that.
    if (!ReadKeptFile(kLinesFile, files[kLinesFile], work.Path(), m_Lines) ||
        !ReadKeptFile(kCustomFile, files[kCustomFile], work.Path(), m_CustomFields))
        return false;
    line.Format("Reading %s File (%s)", kPlaces[kOrdersFile].name, GetFileNameFromPath(files[kOrdersFile]));
    g_Log.AddLine(line);
    CLogIndentScope deeper;
    long removed = 0;
    const bool joined = JoinRecords(files[kOrdersFile], second, removed);
    // Added before the result is returned, so that records removed ahead of a write failure are
    // counted as well.
    AddPreparedRemovedLines(removed);
    return joined;
}

// Asks for the key column and at least one other column of this place. The key alone would prove
// nothing, as all three headers have it, while they share no other name. A file that can't be
// opened leaves both flags false and is refused with the same message.
bool CRomanCartImport::IsFileOfPlace(FilePlace place, const CString& path, const CString& entry) {
    CDelimitedFileReader reader('"', false, kSeparator, true);
    bool key = false;
    bool other = false;
    if (reader.Open(path, 0, false)) {
        const std::set<CString> wanted = HeaderNames(kPlaces[place].header);
        for (const CString& name : reader.GetHeaderNames()) {
            if (name == kKeyColumn)
                key = true;
            else if (wanted.count(name) > 0)
                other = true;
        }
        reader.Close();
    }
    if (key && other)
        return true;
    CString line;
    line.Format("The zip file is invalid. Its %s file (%s) is not the %s file", kPlaces[place].ordinal, entry,
                kPlaces[place].name);
    g_Log.AddLine(line);
    return false;
}

// Copies a file with each record on one line, apart from line ends inside quotes, and each written
// line ended by CR LF. The header's separator count is the measure of a complete record. Returns
// false only when a file can't be opened or written; records that can't be made whole are logged
// and counted in removed.
bool CRomanCartImport::JoinRecords(const CString& path, const CString& joined, long& removed) {
    CString line;
    std::ifstream in(ToSystemPath(path).GetString(), std::ios::binary);
    if (!in) {
        line.Format("Can't open %s (%ld)", path, static_cast<long>(errno));
        g_Log.AddLine(line);
        return false;
    }
    std::ofstream out(ToSystemPath(joined).GetString(), std::ios::binary | std::ios::trunc);
    if (!out) {
        line.Format("1. Can't open %s to write to (%ld)", joined, static_cast<long>(errno));
        g_Log.AddLine(line);
        return false;
    }
    std::string text;
    // Still -1 after the loop when the file has no line with text in it. The record loop below
    // then doesn't run, and the output is left empty.
    long separators = -1;
    while (separators < 0 && ReadPhysicalLine(in, text)) {
        if (text.empty())
            continue;
        QuoteState header;
        separators = CountSeparators(text, header);
        out << text << "\r\n";
    }
    removed = 0;
    auto remove = [&](const std::string& record) {
        line.Format("Line has been removed - [%s]", DecodeFileText(record));
        g_Log.AddLine(line);
        ++removed;
    };
    // A record continues over the next physical line while it lacks fields: a line break in an
    // address splits it. A line that would give it more fields than the header begins the next
    // record, so a row a field short is removed rather than eating the row after it.
    std::string record;
    long count = 0;
    long lines = 0;
    QuoteState state;
    while (separators >= 0 && ReadPhysicalLine(in, text)) {
        // Blank lines between records are dropped. Inside a record a blank line is kept as part of
        // it, since it may belong to a quoted address.
        if (record.empty() && text.empty())
            continue;
        QuoteState next = record.empty() ? QuoteState() : state;
        long more = CountSeparators(text, next);
        if (!record.empty() && !state.inQuotes && count + more > separators) {
            remove(record);
            record.clear();
            count = 0;
            lines = 0;
            next = QuoteState();
            more = CountSeparators(text, next);
        }
        // Inside quotes the line end stays for the reader, which reads it as the blank between an
        // address's lines; joined here with nothing, "Flat 3" and "Old Mill" ran into one word.
        if (!record.empty() && state.inQuotes)
            record += "\r\n";
        record += text;
        count += more;
        state = next;
        ++lines;
        // Reads on while a quoted field is open, up to the line limit, or while separators are
        // lacking. With four in the header, 7|A1|Blue and mug|5.00|1 have two each, so the record
        // is complete after the second line. A quoted field past the limit falls through with
        // inQuotes still set and is removed just below.
        if (state.inQuotes ? lines <= CDelimitedFileReader::kMaxContinuationLines : count < separators)
            continue;
        // A quote that never closes, or a row with far more fields than its header, is no row.
        if (state.inQuotes || count > separators + kExtraFields)
            remove(record);
        else
            out << record << "\r\n";
        record.clear();
        count = 0;
        lines = 0;
        state = QuoteState();
    }
    // What is left at the end of the file is a record that never got its fields or its closing
    // quote.
    if (!record.empty())
        remove(record);
    // Closed before the test, as the last buffered bytes are written only then and a full disk may
    // not show until that point.
    out.close();
    if (!out) {
        line.Format("1. Can't write %s (%ld)", joined, static_cast<long>(errno));
        g_Log.AddLine(line);
        return false;
    }
    return true;
}

// Takes a file through three stages: records joined, columns put in the place's order, rows packed
// into the map under their order number. Each stage works on the result of the one before. A
// missing file or failed rewrite gives false and ends the import of the zip.
bool CRomanCartImport::ReadKeptFile(FilePlace place, const CString& path, const CString& folder,
                                    KeptRows& rows) {
    CString line;
    line.Format("Reading %s File (%s)", kPlaces[place].name, GetFileNameFromPath(path));
    g_Log.AddLine(line);
    CLogIndentScope deeper;
    // The place is part of the name, so the lines file and the custom fields file don't overwrite
    // each other in the shared work folder.
    const CString joined = folder + "/" + AppendNumber("_dwdJoined", place);
    long removed = 0;
    const bool joinedWhole = JoinRecords(path, joined, removed);
    AddPreparedRemovedLines(removed);
    if (!joinedWhole)
        return false;
    ColumnRemapReport report;
    // After this the columns stand in the order of the place's header, whatever order the file had
    // them in, so the column enums can index a row. An empty path means that the rewrite failed.
    const CString remapped = RemapFileColumns(joined, kPlaces[place].header, kKeyColumn, '"', false,
                                              kSeparator, true, false, &report);
    if (remapped.IsEmpty())
        return false;
    // A NUL in a line or custom field refuses its order, as one in the orders file does.
    RefuseOrders(FindOrdersToRefuse(remapped, kSeparator, kKeyColumn, false));
    // The rewrite logged these; a record it had to pad is left out whole.
    std::set<CString> shortRecords;
    for (const ColumnRemapReport::Fault& fault : report.faults)
        shortRecords.insert(fault.mainField);
    // Records without an order number and records with a fault both count as removed. Faults are
    // counted singly, although shortRecords holds an order number once.
    AddPreparedRemovedLines(report.withoutMainField + static_cast<long>(report.faults.size()));

    CDelimitedFileReader reader('"', false, kSeparator, true);
    if (!reader.Open(remapped, 0, false)) {
        line.Format("Can't open %s (%ld)", remapped, static_cast<long>(errno));
        g_Log.AddLine(line);
        return false;
    }
    const int columns = reader.GetHeaderCount();
    bool endOfFile = false;
    while (!endOfFile) {
        reader.ReadRecord(endOfFile);
        CStringArray fields = reader.GetRecordFields();
        // The line end of the last record makes no record of its own.
        if (endOfFile && reader.GetRecordFieldCount() == 1 && (fields.GetSize() == 0 || fields[0].IsEmpty()))
            break;
        // The test is by order number, so one short record leaves out every row of that order in
        // this file, not just the short row.
        if (fields.GetSize() == 0 || shortRecords.count(fields[0]) > 0)
            continue;
        // Brings each row to the header's width, so a row read with more or fewer fields still has
        // every column the header names.
        fields.SetSize(columns);
        // Rows of one order are added in file order, and WriteLines writes them in that order.
        rows[fields[0]].push_back(PackedRow(fields));
    }
    reader.Close();
    return true;
}

// Paid unless the status contains one of the unpaid wordings, in any case and at any position:
// "Payment declined" is unpaid. An empty or unfamiliar status therefore counts as paid.
bool CRomanCartImport::IsPaid() {
    const CString status = Upper(Field(kStatus));
    for (const char* state : kUnpaidStates)
        if (status.Find(state) >= 0)
            return false;
    return true;
}

// Only the two address lines, the town and the county decide. A delivery postcode, state or
// country alone doesn't make an address, and FillCustomer then takes the invoice address.
bool CRomanCartImport::IsDeliveryAddressGiven() const {
    return !Field(kDeliveryAddress1).IsEmpty() || !Field(kDeliveryAddress2).IsEmpty() ||
           !Field(kDeliveryTown).IsEmpty() || !Field(kDeliveryCounty).IsEmpty();
}

// Fills the customer slots for one role, invoice or delivery, from the current record. Without an
// e-mail address the order number serves as buyer ID, so that the slot still identifies someone.
void CRomanCartImport::FillCustomer(long type) {
    CStringArray& slot = m_arrCustomer;
    const CString invoiceName = NameOf(Field(kTitle), Field(kFirstName), Field(kLastName));
    slot[kCustEmail] = Field(kEmail);
    slot[kCustBuyerID] = Field(kEmail).IsEmpty() ? Field(kSalesMainId) : Field(kEmail);
    if (type == kCustomerInvoice) {
        slot[kCustName] = invoiceName;
        slot[kCustTel] = Field(kPhone);
        slot[kCustAddress1] = Field(kAddress1);
        slot[kCustAddress2] = Field(kAddress2);
        slot[kCustAddress3] = Field(kTown);
        slot[kCustCounty] = Field(kCounty).IsEmpty() ? Field(kState) : Field(kCounty);
        slot[kCustPostCode] = Field(kPostcode);
        slot[kCustCountry] = Field(kCountry);
        slot[kCustCompany] = Field(kCompanyName);
        return;
    }
    const bool given = IsDeliveryAddressGiven();
    const CString name = NameOf(Field(kDeliveryTitle), Field(kDeliveryFirstName), Field(kDeliveryLastName));
    slot[kCustName] = name == "  " ? invoiceName : name;
    slot[kCustTel] = Field(kDeliveryPhone).IsEmpty() ? Field(kPhone) : Field(kDeliveryPhone);
    // One answer chooses both address lines, the town, the postcode and the country, so the two
    // addresses are never mixed line by line. If only a delivery town is given, the delivery
    // address lines stay empty. Name, phone and county fall back separately, and the company
    // doesn't fall back at all.
    slot[kCustAddress1] = Field(given ? kDeliveryAddress1 : kAddress1);
    slot[kCustAddress2] = Field(given ? kDeliveryAddress2 : kAddress2);
    slot[kCustAddress3] = Field(given ? kDeliveryTown : kTown);
    // Without a county or state of its own the delivery customer has the invoice customer's.
    if (!Field(kDeliveryCounty).IsEmpty())
        slot[kCustCounty] = Field(kDeliveryCounty);
    else if (!Field(kDeliveryState).IsEmpty())
        slot[kCustCounty] = Field(kDeliveryState);
    else
        slot[kCustCounty] = Field(kCounty).IsEmpty() ? Field(kState) : Field(kCounty);
    slot[kCustPostCode] = Field(given ? kDeliveryPostcode : kPostcode);
    slot[kCustCountry] = Field(given ? kDeliveryCountry : kCountry);
    slot[kCustCompany] = Field(kDeliveryCompanyName);
}

// Works in whole pence and splits the order into goods, VAT and postage. The assignment of an
// empty Amounts also resets the item count, which WriteLines adds to, so this must run before the
// lines of each order.
void CRomanCartImport::FillOrder() {
    Amounts& o = m_Order;
    o = Amounts();
    o.paid = IsPaid();
    o.sent = Upper(Field(kShippingStatus)) == "SENT";

    const auto amount = [&](int column) { return AmountPence(Field(column), ColumnName(column)); };
    const long long total = amount(kTotalPrice);
    long long shipping = amount(kTotalShipping);
    long long tax = amount(kTotalTax);
    // Both discounts are taken off the goods at once, so the VAT steps below start from what was
    // charged for them.
    long long goods = amount(kSubtotal) - (amount(kPromotionDiscount) + amount(kDiscount));
    long long postageTax = 0;
    o.lineRate = m_dVatPercentage;
    if (Upper(Field(kPricesIncludeTax)) == "TRUE") {
        if (tax == 0 || m_dVatPercentage <= 0) {
            // The order's own rate is none: its lines carry no VAT either.
            tax = 0;
            o.lineRate = 0;
        } else {
            // The rate comes from the order's own figures, cut to a tenth of a percent: a total of
            // 117.50 with 17.50 tax gives 1750 * 1000 / 10000 = 175, so 17.5. When total and tax
            // are equal the division is impossible and the configured percentage stays.
            if (total - tax != 0)
                o.lineRate = static_cast<double>(tax * 1000 / (total - tax)) * 0.1;
            // Postage takes its share of the tax in proportion to the total. For a total of
            // 120.00, tax 20.00 and postage 6.00, the postage tax is 2000 * 600 / 12000 = 100
            // pence. That leaves goods tax 19.00 and postage 5.00, and goods of 114.00 become
            // 95.00: 95 + 19 + 5 + 1 is 120 again.
            if (m_bSplitVatPostage) {
                postageTax = total != 0 ? tax * shipping / total : 0;
                tax -= postageTax;
                shipping -= postageTax;
            }
            // Net goods with or without the postage split, so that goods, VAT and postage still
            // add up to the total.
            goods -= tax;
        }
    }

    const CString typeName = OrderTypeName();
    const CString created = NormaliseDate(Field(kCreatedDate));
    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = typeName;
    slot[kOrderListedOn] = typeName;
    slot[kOrderSalesNum] = Field(kSalesMainId);
    slot[kOrderTransactionID] = Field(kSalesMainId);
    slot[kOrderOrderID] = Field(kSalesMainId);
    slot[kOrderSubTotalTax] = PenceText(tax);
    slot[kOrderTotalPnP] = PenceText(shipping);
    slot[kOrderTotalPnPTax] = PenceText(postageTax);
    slot[kOrderInsurance] = "0.00";
    slot[kOrderInsuranceTax] = "0.00";
    // The total goes in as the file gives it and is not added up again from the parts.
    slot[kOrderGrandTotal] = PenceText(total);
    slot[kOrderSubTotal] = PenceText(goods);
    // The two parts of the tax are put together again, so this is the full tax whether or not
    // postage was split.
    slot[kOrderTotalTax] = PenceText(tax + postageTax);
    slot[kOrderFees] = "0.00";
    slot[kOrderPaymentMethod] = Field(kPaymentProvider);
    slot[kOrderOrderDate] = created;
    slot[kOrderCheckoutDate] = created;
    slot[kOrderInvoiceDate] = created;
    slot[kOrderPaymentDate] = o.paid ? NormaliseDate(Field(kStatusDate)) : CString();
    // Only "Sent" as written dates the dispatch; any spelling of it marks the order shipped.
    slot[kOrderDispatchDate] =
        Field(kShippingStatus) == "Sent" ? NormaliseDate(Field(kShippingStatusDate)) : CString();
    slot[kOrderFeedbackReceived] = Field(kSourced);
    slot[kOrderPostalService] = Field(kShippingType);
    slot[kOrderCurrency] = GetCurrencySymbol(Field(kCurrencyCode), m_strImportCurrency);
    slot[kOrderPaymentStatus] = o.paid ? "10" : "6";
    slot[kOrderShippedStatus] = o.sent ? "1" : "0";
    // A placeholder: the items are known only after WriteLines, and FillTotals then replaces it.
    slot[kOrderTotalItems] = "0";
}

// Writes the kept rows of the current order as order lines, then its custom values. It relies on
// FillOrder for the rate and the sent flag of the same order. The first line that can't be written
// ends it with false, and the custom values are then not written.
bool CRomanCartImport::WriteLines(long orderSeq) {
    Amounts& o = m_Order;
    const bool vat = o.lineRate > 0 && m_dVatPercentage > 0;
    // 0.0 only fills the variable when there is no VAT; both divisions by it stand behind the same
    // vat test.
    const double divisor = vat ? static_cast<double>(VatDivisor(o.lineRate)) : 0.0;
    const auto found = m_Lines.find(Field(kSalesMainId));
    // Stored without lines it would pass for whole with nothing to pack: named and left out, the
    // file not whole, as lines without their order are.
    if (found == m_Lines.end()) {
        g_Log.AddLine(OrderRefusalLine(Field(kSalesMainId), "the Order Lines file holds no line of it"));
        return false;
    }
    for (const std::string& packed : found->second) {
        const CStringArray row = UnpackedRow(packed);
        const long quantity = QuantityOf(row[kQuantity], kLineColumnNames[kQuantity]);
        long long price = AmountPence(row[kPrice], kLineColumnNames[kPrice]);
        const long long gross = price * quantity;
        long long net = gross;
        if (vat) {
            price = RoundNearest(static_cast<double>(price) * 10000.0 / divisor);
            // The line's net is rounded from the line's gross and not multiplied up from the
            // rounded unit price. With a divisor of 12000, three at 10.00 have a unit price of
            // 8.33 and a net of 25.00, where 3 * 8.33 would give 24.99.
            net = RoundNearest(static_cast<double>(gross) * 10000.0 / divisor);
        }
        ClearLineSlots();
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = row[kItemCode];
        slot[kLineSKU] = row[kItemCode];
        slot[kLineItemTitle] = row[kItemName];
        slot[kLineQty] = row[kQuantity];
        slot[kLinePrice] = PenceText(price);
        slot[kLineTotal] = PenceText(net);
        // The VAT of the whole line.
        slot[kLineTax] = PenceText(gross - net);
        slot[kLineVAT] = vat ? RateText(o.lineRate) : CString();
        slot[kLineOrderSeq] = FormatLongText(orderSeq);
        // An order marked as sent has its lines shipped in full; there is no partly shipped line.
        slot[kLineShipped] = o.sent ? row[kQuantity] : CString("0");
        if (!WriteProductLine())
            return false;
        o.items += quantity;
    }
    return WriteCustomFields(orderSeq);
}

void CRomanCartImport::CleanFields() {
    CChannelFileImport::CleanFields();
    // Noted after the base's cleaning, so the number is kept in the form that the other methods
    // look up. FinishRecords takes any number missing here as an order the file doesn't hold.
    m_OrdersRead.insert(Field(kSalesMainId));
}

// Reports line and custom rows whose order never came up. It gives the right answer only after the
// last order was read, since until then m_OrdersRead is incomplete. Each order is logged once, but
// all its rows are added to the removed count.
void CRomanCartImport::FinishRecords() {
    auto report = [this](const KeptRows& kept, const char* what) {
        for (const auto& [order, rows] : kept) {
            // A refused order was named already.
            if (m_OrdersRead.count(order) > 0 || WasRefused(order))
                continue;
            CString line;
            line.Format("The %s of order %s are not imported: the orders file holds no such order", what,
                        order.GetString());
            g_Log.AddLine(line);
            AddPreparedRemovedLines(static_cast<long>(rows.size()));
        }
    };
    report(m_Lines, "lines");
    report(m_CustomFields, "custom values");
}

void CRomanCartImport::FillTotals() {
    m_arrOrder[kOrderTotalItems] = FormatLongText(m_Order.items);
}

// Stores each extra field of the order in the column that its name maps to. An order without any
// is a success, not a failure. New names get their column on the way, through ColumnFor.
bool CRomanCartImport::WriteCustomFields(long orderSeq) {
    const auto found = m_CustomFields.find(Field(kSalesMainId));
    if (found == m_CustomFields.end())
        return true;
    CDBAccess& db = GetDatabase();
    CRomanCartCustom table(db);
    const CRecordset::Cell order = static_cast<long long>(orderSeq);
    for (const std::string& packed : found->second) {
        const CStringArray row = UnpackedRow(packed);
        const long column = table.ColumnFor(row[kFieldName], m_nFirstColumn);
        if (column == -1)
            return false;
        const CString value = CutText(row[kFieldValue], kCustomValueLength);
        // The stored number can be changed in the options window, so it is checked before it
        // becomes part of a column name. A value outside C1 to C50 is logged and left out, and the
        // order's other values are still stored.
        if (column < 1 || column > CRomanCartCustom::kLastColumn) {
            CString line;
            line.Format("Custom value column C%ld does not exist: %s not stored", column, value);
            g_Log.AddLine(line);
            continue;
        }
        // The column's name is one of C1 to C50, never text from the file.
        const CString name = AppendNumber("C", static_cast<int>(column));
        // Asked anew for each value, because the order has one row for all its columns: the first
        // value inserts the row, and the next ones must update it.
        const bool stored =
            db.QueryLong("select nOrderSeq from TCustomValues where nOrderSeq = ?", {order}) != -1;
        const bool written =
            stored ? db.ExecuteBound("update TCustomValues set " + name + " = ? where nOrderSeq = ?",
                                     {value.str(), order})
                   : db.ExecuteBound("insert into TCustomValues (nOrderSeq, " + name + ") VALUES (?, ?)",
                                     {order, value.str()});
        if (!written)
            return false;
    }
    return true;
}
