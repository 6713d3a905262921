/*
 * Reads eBay sales record files with English, German or French headers and turns them into
 * customers, orders, lines and custom values. PrepareWorkFile blanks eBay's own lines and brings
 * the header to one set of names; the header also sets the flags for decimal comma, dates and a
 * missing item number that later steps depend on. ReadRowField gathers an order's row with its
 * item values appended behind the fixed columns, and CleanFields makes plain amounts and line
 * totals of them. FillOrder computes m_Amounts in pence and WriteLines completes them, so
 * FillTotals is final only after the lines.
 */
#include "Main/channels/EbayImport.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Main/import/NativeImportOptions.h"
#include "Platform/Afx/CRuntime.h"
#include "Platform/Afx/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Texts are UTF-8 here: a Windows-1252 file is converted when the work file is made.
constexpr const char* kPound = "\xC2\xA3";
constexpr const char* kEuro = "\xE2\x82\xAC";
// The French seller line has this character before its colon; a mark with an ordinary blank there
// would not match.
constexpr const char* kNoBreakSpace = "\xC2\xA0";

// Positions count from 0 and must follow kColumnNames entry by entry. The five dates from
// kColSaleDate to kColInvoiceDate must also stay next to each other, because FillOrder reads them
// as kColSaleDate + i.
enum Column : int {
    kColSalesRecord,
    kColUserId,
    kColName,
    kColPhone,
    kColEmail,
    kColAddress1,
    kColAddress2,
    kColTown,
    kColCounty,
    kColPostcode,
    kColCountry,
    kColItemNumber,
    kColItemTitle,
    kColCustomLabel,
    kColQuantity,
    kColSalePrice,
    kColVatRate,
    kColPostage,
    kColInsurance,
    kColTotalPrice,
    kColPaymentMethod,
    kColSaleDate,
    kColCheckoutDate,
    kColPaidOnDate,
    kColDispatchDate,
    kColInvoiceDate,
    kColInvoiceNumber,
    kColFeedbackLeft,
    kColFeedbackReceived,
    kColNotes,
    kColListedOn,
    kColSoldOn,
    kColPaypalId,
    kColPostageService,
    kColTransactionId,
    kColOrderId,
    kColPrivateNotes,
    kColVariation,
    kColProductReference,
    kColDummy,
};

// The header every layout is brought to; the rewrite tables below translate into these names. The
// "!" marks a name matched by its beginning, so "Postage and Packaging" fits the postage column as
// well.
constexpr const char* kColumnNames[CEbayImport::kColumns] = {"Sales Record Number",
                                                             "User Id",
                                                             "Buyer Full name",
                                                             "Buyer Phone Number",
                                                             "Buyer Email",
                                                             "Buyer Address 1",
                                                             "Buyer Address 2",
                                                             "Buyer Town/City",
                                                             "Buyer County",
                                                             "Buyer Postcode",
                                                             "Buyer Country",
                                                             "Item Number",
                                                             "Item Title",
                                                             "Custom Label",
                                                             "Quantity",
                                                             "Sale Price",
                                                             "Included VAT Rate",
                                                             "!Postage and Pack",
                                                             "Insurance",
                                                             "Total Price",
                                                             "Payment Method",
                                                             "Sale Date",
                                                             "Checkout Date",
                                                             "Paid on Date",
                                                             "Dispatch Date",
                                                             "Invoice date",
                                                             "Invoice number",
                                                             "Feedback left",
                                                             "Feedback received",
                                                             "Notes to yourself",
                                                             "Listed On",
                                                             "Sold On",
                                                             "PayPal Transaction ID",
                                                             "Postage Service",
                                                             "Transaction ID",
                                                             "Order ID",
                                                             "Private Notes",
                                                             "Variation Details",
                                                             "Product Reference ID",
                                                             "Dummy"};

// The item values of one item, seven to an item, in item-column order.
enum Item : int {
    kItemNumber,
    kItemTitle,
    kItemLabel,
    kItemQuantity,
    kItemPrice,
    kItemTransaction,
    kItemVariation,
    kItemValues
};
using Pairs = std::vector<std::pair<const char*, const char*>>;

// Each pair works on the result of the pairs before it and replaces every occurrence, also inside
// longer names. The order within a table therefore matters.
void ReplaceAll(CString& line, const Pairs& pairs) {
    for (const auto& [from, to] : pairs)
        line.Replace(from, to);
}

bool Contains(const CString& text, const char* part) {
    return text.Find(part) >= 0;
}

// Most of these end in the comma so that only the end of a name matches. They rely on
// PlainHeaderNames having removed quotes and blanks before the separator, and they pass over a
// header separated by semicolons.
const Pairs kEnglish = {
    {"User ID,", "User Id,"},
    {"Buyer Full Name,", "Buyer Full name,"},
    {"Buyer City,", "Buyer Town/City,"},
    {"Buyer State,", "Buyer County,"},
    {"Buyer Postal Code,", "Buyer Postcode,"},
    {"Postage and Handling,", "Postage and Pack,"},
    {"Postage & Packaging,", "Postage and Pack,"},
    {"Delivery Service,", "Postage Service,"},
    {"Invoice Number", "Invoice number"},
    {"Invoice Date", "Invoice date"},
    {"Shipped on Date", "Dispatch Date"},
    {"Shipping Service", "Postage Service"},
    {"Sales record number,", "Sales Record Number,"},
    {"\"\tSales Record Number\",", "Sales Record Number,"},
    {"Buyer full name,", "Buyer Full name,"},
    {"Buyer email,", "Buyer Email,"},
    {"Buyer address 1,", "Buyer Address 1,"},
    {"Buyer address 2,", "Buyer Address 2,"},
    {"Buyer city,", "Buyer Town/City,"},
    {"Buyer state,", "Buyer County,"},
    {"Buyer postcode,", "Buyer Postcode,"},
    {"Buyer country,", "Buyer Country,"},
    {"Item title,", "Item Title,"},
    {"Sale price,", "Sale Price,"},
    {"Included VAT rate,", "Included VAT Rate,"},
    {"Postage & packaging,", "Postage and Pack,"},
    {"Total price,", "Total Price,"},
    {"Payment method,", "Payment Method,"},
    {"PayPal transaction ID,", "PayPal Transaction ID,"},
    {"Sale date,", "Sale Date,"},
    {"Checkout date,", "Checkout Date,"},
    {"Paid on date,", "Paid on Date,"},
    {"Dispatch date,", "Dispatch Date,"},
    {"Postage service,", "Postage Service,"},
    {"Custom label,", "Custom Label,"},
    {"Private notes,", "Private Notes,"},
    {"Variation details,", "Variation Details,"},
    {"Product reference ID,", "Product Reference ID,"},
};

// A longer name must come before a shorter one it contains: if "Transaktions-ID" were replaced
// first, "PayPal-Transaktions-ID" would no longer be found. Literals are broken after some escapes
// because a following letter such as c would be read as one more hexadecimal digit.
const Pairs kGerman = {
    {"Verkaufsprotokollnummer", "Sales Record Number"},
    {"Mitgliedsname", "User Id"},
    {"Name des K\xC3\xA4ufers", "Buyer Full name"},
    {"Telefonnummer", "Buyer Phone Number"},
    {"Email", "Buyer Email"},
    {"E-Mail-Adresse", "Buyer Email"},
    {"PayPal-Transaktions-ID", "PayPal Transaction ID"},
    {"Transaktions-ID", "Transaction ID"},
    {"Versandservice", "Postage Service"},
    {"Adresse 1", "Buyer Address 1"},
    {"Adresse 2", "Buyer Address 2"},
    {"Ort", "Buyer Town/City"},
    {"Region", "Buyer County"},
    {"PLZ", "Buyer Postcode"},
    {"Land", "Buyer Country"},
    {"Artikelnummer", "Item Number"},
    {"Artikelbezeichnung", "Item Title"},
    {"Lagerhaltungsnummer", "Custom Label"},
    {"Bestandseinheit", "Custom Label"},
    {"Menge", "Quantity"},
    {"St\xC3\xBC"
     "ckzahl",
     "Quantity"},
    {"Verkaufspreis", "Sale Price"},
    {"Preis", "Sale Price"},
    {"MwSt-Satz", "Included VAT Rate"},
    {"Verpackung und Versand", "Postage and Pack"},
    {"Versicherung", "Insurance"},
    {"Nachnahmekosten", "Cash on delivery costs"},
    {"Gesamtpreis", "Total Price"},
    {"Zahlungsmethode", "Payment Method"},
    {"Verkauft am", "Sale Date"},
    {"Datum der Kaufabwicklung", "Checkout Date"},
    {"Zahlungsdatum", "Paid on Date"},
    {"Versanddatum", "Dispatch Date"},
    {"Rechnungsdatum", "Invoice date"},
    {"Rechnungsnummer", "Invoice number"},
    {"Abgegebene Bewertung", "Feedback left"},
    {"Erhaltene Bewertung", "Feedback received"},
    {"Notizzettel", "Notes to yourself"},
    {"Variantendetails", "Variation Details"},
};

const Pairs kProvinces = {
    {"Buyer Fullname", "Buyer Full name"},
    {"Buyer Province", "Buyer County"},
    {"Shipping and Handling", "Postage and Pack"},
};

// Applied only when the header names "Buyer Zip"; RewriteHeader tests for that before this table
// replaces it.
const Pairs kUnitedStates = {
    {"Buyer Fullname", "Buyer Full name"},         {"Buyer Zip", "Buyer Postcode"},
    {"Shipping and Handling", "Postage and Pack"}, {"US Tax", "Included VAT Rate"},
    {"Shipped on Date", "Dispatch Date"},          {"Shipping Service", "Postage Service"},
};

// RewriteHeader applies this table to every header, whatever its layout, so a pair added here must
// not match inside a name that another layout already has right.
const Pairs kAustralian = {
    {"Item ID", "Item Number"},
    {"Sales Tax", "Included VAT Rate"},
    {"Feedback Left", "Feedback left"},
    {"Feedback Received", "Feedback received"},
    {"Notes to Yourself", "Notes to yourself"},
    {"Shipping And Handling", "Postage and Pack"},
    {"Buyer Fullname", "Buyer Full name"},
    {"Posted on Date", "Dispatch Date"},
};

// "Code de transaction PayPal" has to stay ahead of "Code de transaction", which would otherwise
// consume the start of it. The address names hold a no-break space before the digit, and a plain
// blank would not match.
const Pairs kFrench = {
    {"Num\xC3\xA9ro de la fiche de vente", "Sales Record Number"},
    {"Pseudo", "User Id"},
    {"Nom complet de l'acheteur", "Buyer Full name"},
    {"Num\xC3\xA9ro de t\xC3\xA9l\xC3\xA9phone", "Buyer Phone Number"},
    {"E-mail", "Buyer Email"},
    {"Adresse\xC2\xA0"
     "1",
     "Buyer Address 1"},
    {"Adresse\xC2\xA0"
     "2",
     "Buyer Address 2"},
    {"Ville", "Buyer Town/City"},
    {"Etat", "Buyer County"},
    {"Code postal", "Buyer Postcode"},
    {"Pays", "Buyer Country"},
    {"Num\xC3\xA9ro de l'objet", "Item Number"},
    {"Titre de l'objet", "Item Title"},
    {"Libell\xC3\xA9 personnalis\xC3\xA9", "Custom Label"},
    {"Quantit\xC3\xA9", "Quantity"},
    {"Prix de vente", "Sale Price"},
    {"TVA incluse", "Included VAT Rate"},
    {"Livraison et exp\xC3\xA9"
     "dition",
     "Postage and Packaging"},
    {"Assurance", "Insurance"},
    {"Frais d'option Contre remboursement", "Cash on delivery fee"},
    {"Prix total", "Total Price"},
    {"Mode de paiement", "Payment Method"},
    {"Date de vente", "Sale Date"},
    {"Date de la Finalisation de l'achat", "Checkout Date"},
    {"Date de paiement", "Paid on Date"},
    {"Date de livraison", "Dispatch Date"},
    {"Date de facturation", "Invoice date"},
    {"Num\xC3\xA9ro de la facture", "Invoice number"},
    {"Evaluations laiss\xC3\xA9"
     "es",
     "Feedback left"},
    {"Evaluations re\xC3\xA7ues", "Feedback received"},
    {"Mes commentaires", "Notes to yourself"},
    {"Code de transaction PayPal", "PayPal Transaction ID"},
    {"Service de livraison", "Postage Service"},
    {"Option Contre remboursement", "Cash on delivery option"},
    {"Code de transaction", "Transaction ID"},
    {"Num\xC3\xA9ro de commande", "Order ID"},
};

// The lines eBay adds around the records. Each is recognised only as a line of its own, never
// inside a record: a buyer's address may hold the same words.
const CString kSellerLineMarks[] = {
    "Seller ID: ", "Mitgliedsname des Verk\xC3\xA4ufers:", CString("Pseudo") + kNoBreakSpace + ": "};
// Lines that begin with one of these.
const CString kLineStartMarks[] = {"Seller ID: ", "Mitgliedsname des Verk\xC3\xA4ufers",
                                   CString("Pseudo") + kNoBreakSpace + ":"};
// The count lines: a number, then one of these.
const CString kCountMarks[] = {"record(s) downloaded", "Verkaufsprotokoll(e) heruntergeladen",
                               "fiche(s) t\xC3\xA9l\xC3\xA9"
                               "charg\xC3\xA9"
                               "e(s)"};
// The German file's empty row.
constexpr size_t kSemicolonRun = 35;
// The first column's name in each language. Both English spellings are needed because the header
// is recognised before RewriteHeader brings them to one.
const char* const kHeaderMarks[] = {"Sales Record Number", "Sales record number", "Verkaufsprotokollnummer",
                                    "Num\xC3\xA9ro de la fiche de vente"};

// A line that is one of eBay's own lines: unquoted, and the mark is the line.
bool IsMarkLine(const CString& line) {
    const std::string& text = line.str();
    // A quote means the line holds field data, so it is never taken for one of eBay's own lines,
    // whatever words it contains.
    if (text.find('"') != std::string::npos)
        return false;
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return false;
    const std::string_view rest = std::string_view(text).substr(begin);
    for (const CString& mark : kLineStartMarks) {
        if (rest.rfind(mark.str(), 0) == 0)
            return true;
    }
    const size_t end = rest.find_last_not_of(" \t\r");
    // The semicolons must make up the whole line: 35 or more of them and nothing else apart from
    // blanks or a carriage return around them.
    if (end + 1 >= kSemicolonRun && rest.substr(0, end + 1).find_first_not_of(';') == std::string_view::npos)
        return true;
    for (const CString& mark : kCountMarks) {
        // Only digits and blanks may stand before the mark. "12 record(s) downloaded" is a count
        // line, while the same words after a street name are left alone as data.
        const size_t at = rest.find(mark.str());
        if (at != std::string_view::npos &&
            rest.substr(0, at).find_first_not_of("0123456789 ") == std::string_view::npos)
            return true;
    }
    return false;
}

bool IsHeaderLine(const CString& line) {
    for (const char* mark : kHeaderMarks) {
        if (Contains(line, mark))
            return true;
    }
    return false;
}

// The header's names without the blanks and quotes around them, so that they match whole and the
// rewrites, which end at the separator, find them: eBay's US downloads quote every name, and the UK
// download names a column "Dispatch Date " with a blank at its end. A name that holds the separator
// or a quote stays quoted.
CString PlainHeaderNames(const CString& line, char separator) {
    constexpr const char* kBlanks = " \t";
    std::string out;
    std::string name;
    bool quoted = false;
    // Handles one finished name: blanks outside the quotes go first, then the quotes with doubled
    // ones made single, then blanks that stood inside them. A quoted "Dispatch Date " comes out as
    // Dispatch Date without quotes.
    auto flush = [&] {
        std::string plain = name;
        const size_t first = plain.find_first_not_of(kBlanks);
        plain = first == std::string::npos ? std::string()
                                           : plain.substr(first, plain.find_last_not_of(kBlanks) - first + 1);
        if (plain.size() >= 2 && plain.front() == '"' && plain.back() == '"') {
            std::string inner;
            for (size_t i = 1; i + 1 < plain.size(); ++i) {
                inner += plain[i];
                if (plain[i] == '"' && plain[i + 1] == '"')
                    ++i;
            }
            const size_t begin = inner.find_first_not_of(kBlanks);
            plain = begin == std::string::npos
                        ? std::string()
                        : inner.substr(begin, inner.find_last_not_of(kBlanks) - begin + 1);
        }
        // Such a name would be split or misread if left bare, so its quotes are doubled and it is
        // quoted again.
        if (plain.find(separator) != std::string::npos || plain.find('"') != std::string::npos) {
            std::string kept = "\"";
            for (const char c : plain)
                kept += c == '"' ? std::string("\"\"") : std::string(1, c);
            plain = kept + "\"";
        }
        out += plain;
        name.clear();
    };
    for (const char c : line.str()) {
        // A doubled quote flips the flag twice and leaves it as it was, so a separator inside a
        // quoted name does not end the name.
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            flush();
            out += separator;
        } else {
            name += c;
        }
    }
    flush();
    return CString(out);
}

// A column's name as the log shows it (without the prefix-match mark).
CString ColumnLabel(int column) {
    const char* name = kColumnNames[column];
    return name[0] == '!' ? name + 1 : name;
}

bool StartsWith(const CString& text, const char* prefix) {
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.str().rfind(prefix, 0) == 0;
}

// "%.2f" of pence.
CString Money(double pence) {
    CString text;
    text.Format("%.2f", pence / 100.0);
    return text;
}

} // namespace

// Joins the column names, with the "!" mark kept. RewriteHeader builds the header again with
// semicolons when the file turns out to be German.
CString CEbayImport::SalesRecordHeader(char separator) {
    CString header;
    for (int i = 0; i < kColumns; ++i) {
        if (i > 0)
            header += CString(separator);
        header += kColumnNames[i];
    }
    return header;
}

ChannelImportParameters CEbayImport::ImportParameters() {
    ChannelImportParameters parameters;
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("Ebay Import Base");
    parameters.separator = ',';
    parameters.expectedHeader = SalesRecordHeader(',');
    parameters.keyColumn = "Sales Record Number";
    parameters.keepQuotesInRewrite = true;
    parameters.layouts = {{kColumns, "Selling Manager"}};
    parameters.grouping = true;
    // Column numbers count from 1 here, as in ReadRowField, hence the + 1. Their order is that of
    // the Item values, because ReadRowField appends item fields in the order the columns arrive.
    parameters.itemColumns = {kColItemNumber + 1, kColItemTitle + 1, kColCustomLabel + 1,
                              kColQuantity + 1,   kColSalePrice + 1, kColTransactionId + 1,
                              kColVariation + 1};
    return parameters;
}

CEbayImport::CEbayImport(const OrderImporterValues& values) : CChannelFileImport(ImportParameters(), values) {
    m_Settings = EbayImportSettings::Load(m_nSettingsNumber);
    ReadVatSplitSettings(VatSplitNames::OfPrefix("Ebay"));
    m_bProtectQuotes = m_Settings.checkQuotes;
}

// The header is the first line that names the first column: a record is never before it, and the
// layout is its alone. The head runs to the first record, the tail follows the last one; eBay's own
// lines stand only there. The blank and eBay-looking lines after a record wait until the next
// record shows they were inside the records, or the end of the file that they were the tail.
bool CEbayImport::PrepareWorkFile(const CString& copy, const CString& second) {
    struct Waiting {
        CString line;
        bool header = false;
    };
    // Lines read after the first record whose place is not yet known. ready says how many of them,
    // from the front, may now go out, and tail whether that batch lies behind the last record.
    std::deque<Waiting> waiting;
    size_t ready = 0;
    bool tail = false;
    bool ended = false;
    bool headerSeen = false;
    bool recordSeen = false;
    return CopyEditedWorkLines(copy, second, [&](const WorkLineSource& next, CString& line) {
        for (;;) {
            // Released lines go out one a call before anything more is read, so tail stays the
            // same for the whole batch it was set for.
            if (ready > 0) {
                --ready;
                line = EditedWorkLine(waiting.front().line, waiting.front().header, tail);
                waiting.pop_front();
                return true;
            }
            if (ended)
                return false;
            CString read;
            if (!next(read)) {
                // Whatever still waits at the end of the file came after the last record, so it
                // goes out as tail and EditedWorkLine may blank eBay's lines in it.
                ended = true;
                tail = true;
                ready = waiting.size();
                continue;
            }
            // Only the first line that names the column is the header; a later record with the
            // same words in a title stays a record.
            const bool header = !headerSeen && IsHeaderLine(read);
            headerSeen = headerSeen || header;
            const bool quiet = read.IsEmpty() || IsMarkLine(read);
            // Up to and including the first record nothing has to wait: each line's place is known
            // when it is read. The first record itself already counts as inside the records.
            if (!recordSeen) {
                recordSeen = !header && !quiet;
                line = EditedWorkLine(read, header, !recordSeen);
                return true;
            }
            // Take a record, an empty line, "3 record(s) downloaded" and another record. The two
            // middle lines wait; the last one is not quiet, so all three are released with tail
            // false and the count line is kept as part of the data.
            waiting.push_back({std::move(read), header});
            if (!quiet) {
                tail = false;
                ready = waiting.size();
            }
        }
    });
}

CString CEbayImport::EditedWorkLine(const CString& line, bool header, bool outsideRecords) {
    if (line.IsEmpty())
        return line;
    // Inside the records the same words may be part of an address or a note, so only the head and
    // the tail are tested. A matching line is replaced by an empty one.
    if (outsideRecords && IsMarkLine(line)) {
        bool sellerLine = false;
        for (const CString& mark : kSellerLineMarks)
            sellerLine = sellerLine || Contains(line, mark);
        if (sellerLine && Contains(line, ": ")) {
            // The ID is what follows the first colon and blank: "Seller ID: myshop" gives
            // "myshop". SalesNumber and the order's Listed On value use it later.
            m_strSellerId = line.Mid(line.Find(": ") + 2);
            m_strSellerId.Trim(" ");
        }
        return CString();
    }
    return header ? RewriteHeader(line) : ProtectEmbeddedQuotes(line);
}

// Brings any known header to the names of kColumnNames and sets the format flags by what it finds.
// The tests look for names that the tables replace, so each test has to come before its own table.
CString CEbayImport::RewriteHeader(CString line) {
    line = PlainHeaderNames(line, Contains(line, "Verkaufsprotokollnummer") ? ';' : ',');
    ReplaceAll(line, kEnglish);
    if (Contains(line, "Verkaufsprotokollnummer")) {
        // The German layout changes more than names: the separator, and with it the expected
        // header, the decimal comma and the dotted dates. The French one below sets only the
        // decimal comma.
        MutableParameters().separator = ';';
        MutableParameters().expectedHeader = SalesRecordHeader(';');
        m_bDecimalComma = true;
        m_bDottedDates = true;
        ReplaceAll(line, kGerman);
    }
    if (Contains(line, "Buyer Province"))
        ReplaceAll(line, kProvinces);
    if (Contains(line, "Buyer Zip"))
        ReplaceAll(line, kUnitedStates);
    ReplaceAll(line, kAustralian);
    if (Contains(line, "Num\xC3\xA9ro de la fiche de vente")) {
        m_bDecimalComma = true;
        ReplaceAll(line, kFrench);
    }
    // Tested last, since "Artikelnummer" or "Item ID" has become "Item Number" only by now.
    // Without that column, IsPaid and the payment date use the sale date, and an empty item number
    // no longer marks a summary line.
    m_bNoItemNumber = !Contains(line, "Item Number");
    return line;
}

namespace {

// Three capital letters and more after them: an amount in a currency given by its code.
bool StartsWithCurrencyCode(const CString& value) {
    return value.GetLength() > 3 && std::isupper(static_cast<unsigned char>(value[0])) &&
           std::isupper(static_cast<unsigned char>(value[1])) && std::isupper(static_cast<unsigned char>(value[2]));
}

} // namespace

CString CEbayImport::ReplacePricePrefixes(CString value) {
    // A UTF-8 pound sign read as Windows-1252.
    value.Replace("\xC3\x82\xC2\xA3", kPound);
    // Country prefixes are reduced to the bare sign: "US $12.00" and "AU $12.00" both become
    // "$12.00". Which dollar it was is lost here, so DetectCurrency also needs the text from
    // before.
    value.Replace("GBP ", kPound);
    value.Replace("US $", "$");
    value.Replace("AU $", "$");
    value.Replace("C $", "$");
    value.Replace("EUR ", kEuro);
    return value;
}

CString CEbayImport::WithoutCurrencyCode(CString value) {
    // Any other currency comes as its code before the amount ("CHF12.50", "CHF 12.50"): the
    // amount is read, and the order takes the import's own currency sign.
    if (StartsWithCurrencyCode(value)) {
        CString amount = value.Mid(3);
        amount.TrimLeft(' ');
        // The code goes only when a number follows it: "CHF 12.50" gives "12.50", while a text
        // such as "ABCDEF" is returned unchanged.
        if (!amount.IsEmpty() && CString("0123456789.-").Find(amount[0]) >= 0)
            value = amount;
    }
    return value;
}

// The first amount that shows a currency decides for the whole order; once the code is set, later
// calls return at once. ReadRowField empties it at the start of each order, and nothing is
// detected unless the setting to store the currency is on.
void CEbayImport::DetectCurrency(const CString& value, const CString& unconverted) {
    if (!m_Settings.storeCurrency || !m_strCurrencyCode.IsEmpty())
        return;
    if (StartsWith(value, kEuro))
        m_strCurrencyCode = "EUR";
    else if (StartsWith(value, kPound))
        m_strCurrencyCode = "GBP";
    else if (StartsWith(value, "$")) {
        if (Contains(unconverted, "US $") || StartsWith(unconverted, "$"))
            m_strCurrencyCode = "USD";
        else if (Contains(unconverted, "AU $"))
            m_strCurrencyCode = "AUD";
        else if (Contains(unconverted, "C $"))
            m_strCurrencyCode = "CAD";
        else
            m_strCurrencyCode = "USD";
    } else if (value != unconverted && StartsWithCurrencyCode(unconverted)) {
        // An amount whose currency code was taken off before it.
        m_strCurrencyCode = unconverted.Left(3);
    }
}

// Called field by field, with fieldNumber counting from 1 within a line. With storeAtOwnPosition
// the line opens an order and its fields fill the fixed columns; without it the line adds to the
// order already begun, and only its item values are kept, appended to the row.
void CEbayImport::ReadRowField(const CString& field, bool storeAtOwnPosition, int& fieldNumber) {
    SetErrorStep(-4);
    const int column = ++fieldNumber;
    CStringArray& row = RowFields();
    if (column == 1) {
        m_bLineHasItem = true;
        // A new order begins: what the previous one left behind is dropped, and the column for the
        // first item label is read from the settings again because WriteLines counts it up.
        if (storeAtOwnPosition) {
            m_strCurrencyCode.Empty();
            m_bSummaryHeaded = false;
            m_nLabelColumn = EbayImportSettings::LoadCustomFieldValue(m_nSettingsNumber);
        }
    }
    if (column > kColumns)
        return;
    CString value = field;
    value.Replace("&amp;", "&");
    // The sign moves inside the opening quote, which the five characters cut off include: a quoted
    // EUR 12,50 becomes a quoted amount beginning with the euro sign.
    if (StartsWith(value, "\"EUR "))
        value = CString("\"") + kEuro + value.Mid(5);
    auto store = [&](const CString& text) {
        if (storeAtOwnPosition)
            row[column - 1] = text;
    };
    switch (column - 1) {
    case kColItemNumber: {
        const CString number = StripQuotes(value);
        // An empty item number has two meanings. On an order's first line it marks a summary whose
        // items follow on lines of their own; on a later line it means there is no item, and the
        // line's other item values must not be appended either.
        if (number.IsEmpty() && !m_bNoItemNumber) {
            if (storeAtOwnPosition)
                m_bSummaryHeaded = true;
            else
                m_bLineHasItem = false;
            store(number);
            return;
        }
        // Appended first of the seven item values, so every group of them starts with the number.
        // An empty one is still added when the file has no such column, which keeps the groups
        // aligned.
        row.Add("\"" + number + "\"");
        store("\"" + number + "\"");
        return;
    }
    case kColItemTitle:
    case kColCustomLabel:
    case kColQuantity:
    case kColSalePrice:
    case kColTransactionId:
    case kColVariation:
        break;
    default:
        store(value);
        return;
    }
    // A summary line's title, quantity and price belong to the order, not to an item. They are
    // kept as they came, for CleanFields to convert, and not appended.
    if (storeAtOwnPosition && m_bSummaryHeaded && !m_bNoItemNumber) {
        store(value);
        return;
    }
    if (column - 1 == kColSalePrice && !value.IsEmpty()) {
        if (m_bDecimalComma) {
            value.Replace(',', '.');
            value.Remove('"');
        }
        // Kept because the conversion below removes the country prefix or currency code that
        // DetectCurrency needs.
        const CString unconverted = value;
        value = WithoutCurrencyCode(ReplacePricePrefixes(value));
        DetectCurrency(StripQuotes(value), unconverted);
        // By now a comma can only separate thousands, the decimal one having been turned into a
        // point: "1,234.50" becomes "1234.50".
        value.Remove(',');
    }
    store(value);
    if (m_bLineHasItem)
        row.Add(value);
}

void CEbayImport::CleanFields() {
    CStringArray& row = RowFields();
    const int columns = ColumnCount();
    // Runs over the fixed columns and the appended item values alike. The tests on i by column
    // name reach only the fixed ones; appended prices were already converted in ReadRowField.
    for (int i = 0; i < row.GetSize(); ++i) {
        CString value = StripQuotes(StripQuotes(row[i]));
        if (!value.IsEmpty()) {
            const CString unconverted = value;
            value = ReplacePricePrefixes(value);
            const bool amount = i == kColSalePrice || i == kColPostage || i == kColInsurance || i == kColTotalPrice;
            if (amount)
                value = WithoutCurrencyCode(value);
            DetectCurrency(value, unconverted);
            if ((i == kColSalePrice && m_bDecimalComma) || i == kColPostage || i == kColInsurance ||
                i == kColTotalPrice) {
                // With both characters present the comma separates thousands, so "1,234.56"
                // becomes "1234.56". A comma alone is the decimal mark: "3,50" becomes "3.50".
                if (Contains(value, ",") && Contains(value, "."))
                    value.Remove(',');
                else
                    value.Replace(',', '.');
                value.Remove('"');
            }
            // A summary line's price arrives unconverted, so an amount such as £1,234.56 loses its
            // thousands comma here.
            if (StartsWith(value, kPound) || StartsWith(value, "$") || StartsWith(value, kEuro))
                value.Remove(',');
        }
        row[i] = value;
    }
    // Each item's Sale Price becomes its line total. A quantity or price that is no number keeps
    // its text, for the order to be refused by it (FillOrder).
    for (int item = 0; columns + (item + 1) * kItemValues <= row.GetSize(); ++item) {
        // Item groups start right behind the fixed columns. WriteLines relies on the price in them
        // being the line's total from here on, while the price in the fixed column stays a unit
        // price, which FillOrder multiplies itself.
        const int at = columns + item * kItemValues;
        // An item without a number keeps its price as it is, in line with FillOrder, which does
        // not multiply by the quantity without an item number either.
        if (row[at + kItemNumber].IsEmpty() || !IsAmountText(row[at + kItemQuantity]) ||
            !IsAmountText(row[at + kItemPrice]))
            continue;
        CString price = StripQuotes(row[at + kItemPrice]);
        CString sign;
        for (const char* mark : {kPound, kEuro, "$"})
            if (sign.IsEmpty() && StartsWith(price, mark))
                sign = mark;
        // Any other leading character that cannot begin a number is taken for a currency sign, so
        // that it is left out of the sum and put back in front of the result.
        if (sign.IsEmpty() && !price.IsEmpty() && !Contains("0123456789.-", price.Left(1)))
            sign = price.Left(1);
        price = price.Mid(sign.GetLength());
        CString total;
        // A price of £2.50 and a quantity of 3 give £7.50.
        total.Format("%0.2f", AfxAtof(row[at + kItemQuantity]) * AfxAtof(price));
        row[at + kItemPrice] = sign + total;
    }
}

// A file without item numbers counts an order as paid as soon as it has a sale date, and FillOrder
// then takes that date as the payment date too.
bool CEbayImport::IsPaid() {
    return !Field(m_bNoItemNumber ? kColSaleDate : kColPaidOnDate).IsEmpty();
}

void CEbayImport::FillCustomer(long) {
    CStringArray& slot = m_arrCustomer;
    slot[kCustName] = Field(kColName);
    slot[kCustTel] = Field(kColPhone);
    slot[kCustEmail] = Field(kColEmail);
    slot[kCustAddress1] = Field(kColAddress1);
    slot[kCustAddress2] = Field(kColAddress2);
    slot[kCustAddress3] = Field(kColTown);
    slot[kCustCounty] = Field(kColCounty);
    slot[kCustPostCode] = Field(kColPostcode);
    slot[kCustCountry] = Field(kColCountry);
    slot[kCustBuyerID] = Field(kColUserId);
}

long long CEbayImport::Pence(const CString& text) {
    return TruncatedPence(text);
}

// With the setting on, record 1234 of seller "myshop" becomes "1234-myshop"; the buyer's ID takes
// the seller's place when the file named no seller.
CString CEbayImport::SalesNumber() {
    CString number = Field(kColSalesRecord);
    if (m_Settings.addUserId)
        number += "-" + (m_strSellerId.IsEmpty() ? Field(kColUserId) : m_strSellerId);
    return number;
}

CString CEbayImport::FallbackInvoiceNumber() {
    return Field(kColInvoiceNumber).IsEmpty() ? SalesNumber() : Field(kColInvoiceNumber);
}

// An empty text passes, so a missing quantity or price is not refused as a bad number. The
// currency code and sign are taken off before the test.
bool CEbayImport::IsAmountText(const CString& text) {
    return text.IsEmpty() || IsNumberText(StripCurrencySymbol(WithoutCurrencyCode(text)));
}

void CEbayImport::CheckNumbers() {
    for (const int column : {kColQuantity, kColSalePrice, kColPostage, kColInsurance, kColTotalPrice})
        CheckNumberField(Field(column), ColumnLabel(column));
    // Walks the appended items in steps of seven and ends where both number and title are empty,
    // the same end that WriteLines uses, so each line it writes has been checked.
    for (int at = 0; !ItemValue(at + kItemNumber).IsEmpty() || !ItemValue(at + kItemTitle).IsEmpty();
         at += kItemValues) {
        CheckNumberField(ItemValue(at + kItemQuantity), ColumnLabel(kColQuantity));
        CheckNumberField(ItemValue(at + kItemPrice), ColumnLabel(kColSalePrice));
    }
}

void CEbayImport::FillOrder() {
    // A quantity or amount that is no number refuses the order: read as 0 it would change the
    // order's totals without a word.
    CheckNumbers();
    Amounts& a = m_Amounts;
    // Starts every order from zero; WriteLines adds quantities, and with product VAT also goods
    // and VAT, to these same fields.
    a = Amounts();
    a.paid = IsPaid();
    long long goods = Pence(Field(kColSalePrice));
    const long firstQuantity = std::atol(Field(kColQuantity));
    // The fixed column holds the price of one unit when the first line is an item: 250 pence and a
    // quantity of 3 give 750. A summary line has no item number, and its price already stands for
    // all the goods.
    if (!Field(kColItemNumber).IsEmpty() && firstQuantity > 1)
        goods *= firstQuantity;
    long long postage = Pence(Field(kColPostage));
    long long insurance = Pence(Field(kColInsurance));
    a.total = Pence(Field(kColTotalPrice));
    // Insurance counts only when the file's total includes it. With goods 1000, postage 300,
    // insurance 100 and a total of 1300, the insurance was not charged and becomes 0.
    if (a.total != goods + postage + insurance)
        insurance = 0;
    // An unpaid order may have no total yet, so it is made from the parts. This comes after the
    // insurance test, so with a total of 0 any insurance has already been dropped from the sum.
    if (!a.paid && a.total == 0)
        a.total = goods + postage + insurance;
    // The customer slots hold the delivery customer, written last.
    a.split = ShouldSplitVat(1);
    a.rate = m_dVatPercentage;
    // The import's own VAT percentage comes first; the file's column, with "20%" read as 20, is
    // used only when that is 0 and the order is to be split.
    if (a.rate == 0 && a.split) {
        CString rate = Field(kColVatRate);
        rate.Remove('%');
        a.rate = AfxAtof(rate);
    }
    a.goodsNet = goods;
    a.postageNet = postage;
    a.insuranceNet = insurance;
    if (a.rate > 0 && a.split) {
        const double divisor = static_cast<double>(VatDivisor(a.rate));
        if (m_bSplitVatPostage) {
            a.postageNet = RoundNearest(postage * 10000.0 / divisor);
            a.postageVat = postage - a.postageNet;
            a.insuranceNet = RoundNearest(insurance * 10000.0 / divisor);
            a.insuranceVat = insurance - a.insuranceNet;
        }
        // With product VAT each line has its own rate, so the goods stay whole here and WriteLines
        // builds the net and VAT sums.
        if (!m_bUseProductVat) {
            a.goodsNet = RoundNearest(goods * 10000.0 / divisor);
            a.goodsVat = goods - a.goodsNet;
            // Each net and VAT pair adds back to its gross, so the rest is what the file's total
            // differs from goods, postage and insurance. Goods 1000, postage 200 and a total of
            // 1250 leave 50, which goes to the goods' net or VAT by tax model, so that the parts
            // match the grand total.
            const long long rest = a.total - (a.goodsVat + a.insuranceVat + a.postageVat + a.insuranceNet +
                                              a.postageNet + a.goodsNet);
            (m_nTaxModel == 0 ? a.goodsNet : a.goodsVat) += rest;
        }
    }

    CStringArray& slot = m_arrOrder;
    slot[kOrderSalesSource] = OrderTypeName();
    slot[kOrderSalesNum] = SalesNumber();
    slot[kOrderPaymentMethod] = Field(kColPaymentMethod);
    CString dates[5];
    for (int i = 0; i < 5; ++i) {
        dates[i] = Field(kColSaleDate + i);
        // Dates such as 24.12.2008 are turned into 24-12-2008 before NormaliseDate reads them.
        if (m_bDottedDates)
            dates[i].Replace('.', '-');
    }
    slot[kOrderOrderDate] = NormaliseDate(dates[0]);
    slot[kOrderCheckoutDate] = NormaliseDate(dates[1]);
    slot[kOrderPaymentDate] = NormaliseDate(m_bNoItemNumber ? dates[0] : dates[2]);
    slot[kOrderDispatchDate] = NormaliseDate(dates[3]);
    slot[kOrderInvoiceDate] = NormaliseDate(dates[4]);
    // A missing checkout or invoice date takes the payment date, so the payment slot must be
    // filled before this; for an unpaid order both may stay empty.
    if (slot[kOrderCheckoutDate].IsEmpty())
        slot[kOrderCheckoutDate] = slot[kOrderPaymentDate];
    if (slot[kOrderInvoiceDate].IsEmpty())
        slot[kOrderInvoiceDate] = slot[kOrderPaymentDate];
    slot[kOrderFeedbackLeft] = Field(kColFeedbackLeft);
    slot[kOrderFeedbackReceived] = Field(kColFeedbackReceived);
    slot[kOrderNotes] = Field(kColNotes) + Field(kColPrivateNotes);
    CString listedOn = Field(kColListedOn);
    // The seller's ID is added behind what the file gives, as in "eBay : myshop", or stands alone
    // when the column is empty.
    if (!m_strSellerId.IsEmpty())
        listedOn = listedOn.IsEmpty() ? m_strSellerId : listedOn + " : " + m_strSellerId;
    slot[kOrderListedOn] = listedOn;
    slot[kOrderPostalService] = Field(kColPostageService);
    slot[kOrderTransactionID] = Field(kColTransactionId);
    slot[kOrderOrderID] = Field(kColOrderId);
    slot[kOrderPaypalID] = Field(kColPaypalId);
    slot[kOrderCurrency] =
        GetCurrencySymbol(CurrencyCodeFromSymbol(Field(kColSalePrice)), m_strImportCurrency);
    slot[kOrderPaymentStatus] = a.paid ? "10" : "6";
    slot[kOrderShippedStatus] = Field(kColDispatchDate).IsEmpty() ? "0" : "1";
    slot[kOrderTotalItems] = "0";
    slot[kOrderFees] = "0.00";
    // The lines have not been written yet, so these are first figures: the quantity is still 0
    // and, with product VAT, the goods are not yet split.
    FillTotals();
    slot[kOrderTotalItems] = "0";
}

// Only copies m_Amounts into the order slots, so it can be repeated whenever they change. The
// total tax is summed from the pence, not from the rounded texts.
void CEbayImport::FillTotals() {
    const Amounts& a = m_Amounts;
    CStringArray& slot = m_arrOrder;
    slot[kOrderSubTotal] = Money(static_cast<double>(a.goodsNet));
    slot[kOrderSubTotalTax] = Money(static_cast<double>(a.goodsVat));
    slot[kOrderTotalPnP] = Money(static_cast<double>(a.postageNet));
    slot[kOrderTotalPnPTax] = Money(static_cast<double>(a.postageVat));
    slot[kOrderInsurance] = Money(static_cast<double>(a.insuranceNet));
    slot[kOrderInsuranceTax] = Money(static_cast<double>(a.insuranceVat));
    slot[kOrderGrandTotal] = Money(static_cast<double>(a.total));
    slot[kOrderTotalTax] = Money(static_cast<double>(a.goodsVat + a.insuranceVat + a.postageVat));
    if (a.quantity > 0 || m_bUseProductVat)
        slot[kOrderTotalItems] = FormatLongText(a.quantity);
}

void CEbayImport::SetCustomValue(long column, const CString& value) {
    if (column < 1 || column > kCustomValueCount) {
        // The table has C1 to C50 only.
        CString line;
        line.Format("Custom value column C%ld does not exist: %s not stored", column, value);
        g_Log.AddLine(line);
        return;
    }
    m_arrCustomValues[column] = value;
}

// Writes one product line for each appended item, then the custom values. It also changes
// m_Amounts: the quantity is counted here, and with product VAT the goods' net and VAT are summed
// from the lines.
bool CEbayImport::WriteLines(long orderSeq) {
    Amounts& a = m_Amounts;
    for (int i = 0; i < kCustomValueSlots; ++i)
        m_arrCustomValues[i].Empty();
    // Slot 0 ties the custom values to their order; the values themselves start at slot 1, which
    // is why SetCustomValue accepts nothing lower.
    m_arrCustomValues[0] = FormatLongText(orderSeq);
    bool customValues = false;
    if (m_Settings.storeCurrency) {
        SetCustomValue(m_Settings.storeCurrencyId, m_strCurrencyCode);
        customValues = true;
    }
    // FillOrder left the whole gross goods here; the lines now add up the net afresh.
    if (m_bUseProductVat)
        a.goodsNet = 0;
    const bool productVat = m_bUseProductVat;
    const long firstQuantity = std::atol(Field(kColQuantity));
    long long netSum = 0, vatSum = 0;
    double postageGiven = 0, postageVatGiven = 0;
    const CString shippedNow = Field(kColDispatchDate);
    for (int item = 0;; ++item) {
        auto value = [&](int part) -> const CString& { return ItemValue(item * kItemValues + part); };
        if (value(kItemNumber).IsEmpty() && value(kItemTitle).IsEmpty())
            break;
        ClearLineSlots();
        CStringArray& slot = m_arrOrderLine;
        slot[kLineItemID] = value(kItemNumber);
        CString title = value(kItemTitle);
        const CString& variation = value(kItemVariation);
        if (!variation.IsEmpty()) {
            title.TrimRight(" ");
            // When an item has variation details, bracketed text at the end of its title is cut
            // before they are added, so the title does not carry both. A title that is in brackets
            // from its first character is kept whole.
            const int bracket = title.ReverseFind('[');
            if (title.Right(1) == "]" && bracket > 0)
                title = title.Left(bracket);
            title += " " + variation;
        }
        slot[kLineItemTitle] = title;
        slot[kLineQty] = value(kItemQuantity);
        slot[kLineTransID] = value(kItemTransaction);
        slot[kLineOrderSeq] = FormatLongText(orderSeq);
        slot[kLineShipped] = shippedNow.IsEmpty() ? CString("0") : value(kItemQuantity);
        if (m_Settings.customSkuHandling) {
            slot[kLineSKU] = value(kItemLabel);
        } else {
            // Each item's label takes the next custom value column: with 5 in the settings, the
            // first item goes to C5 and the second to C6. A column past the last one is logged and
            // not stored.
            SetCustomValue(m_nLabelColumn++, value(kItemLabel));
            customValues = true;
        }
        const long quantity = std::atol(value(kItemQuantity));
        a.quantity += quantity;
        const long long gross = Pence(value(kItemPrice));
        // The rate is looked up by SKU, or by item number when there is none, as happens when the
        // label goes to the custom values. A rate of 0 falls back to the file's VAT column.
        double rate =
            GetProductVatRate(slot[kLineSKU].IsEmpty() ? slot[kLineItemID] : slot[kLineSKU], a.rate);
        if (rate == 0 && a.split) {
            CString column = Field(kColVatRate);
            column.Remove('%');
            rate = AfxAtof(column);
        }
        long long net = gross;
        long long vat = 0;
        if (rate > 0 && a.split) {
            // A line of 1200 pence at a divisor of 12000 gives 1000 net and 200 VAT; the VAT is
            // the remainder, so the line keeps its gross.
            net = RoundNearest(gross * 10000.0 / static_cast<double>(VatDivisor(rate)));
            vat = gross - net;
            slot[kLineVAT] = RateText(rate);
            if (productVat) {
                a.goodsNet += net;
                a.goodsVat += vat;
            }
        }
        netSum += net;
        vatSum += vat;
        // A first quantity of 0 never divides: its line takes the whole postage.
        double postage = 0, postageVat = 0;
        // On a summary line the first quantity is that of the whole order, so the running count
        // reaches it on the last line, which takes what is left. Postage of 10.00 over three items
        // of one unit each gives 3.33, 3.33 and 3.34.
        if (a.quantity == firstQuantity || firstQuantity <= 0) {
            postage = a.postageNet / 100.0 - postageGiven;
            postageVat = a.postageVat / 100.0 - postageVatGiven;
        } else {
            postage = a.postageNet / (firstQuantity * 100.0);
            postageVat = a.postageVat / (firstQuantity * 100.0);
        }
        CString text;
        text.Format("%.2f", postage);
        slot[kLinePnP] = text;
        // The rounded text is added up, not the exact share, so that the last line makes good the
        // rounding of the others.
        postageGiven += AfxAtof(text);
        text.Format("%.2f", postageVat);
        slot[kLinePnPTax] = text;
        postageVatGiven += AfxAtof(text);
        // The last item takes the difference between the order and its lines. Three lines of 1000
        // pence at a divisor of 12000 are 833 net each, 2499 in all, against 2500 for the order,
        // so the last becomes 834 and its VAT 166 instead of 167.
        if (ItemValue((item + 1) * kItemValues + kItemNumber).IsEmpty() && !productVat) {
            net += a.goodsNet - netSum;
            vat += a.goodsVat - vatSum;
        }
        // A quantity of 0 never divides: the line's price is its total.
        slot[kLinePrice] =
            Money(quantity > 0 ? static_cast<double>(net) / quantity : static_cast<double>(net));
        slot[kLineTotal] = Money(static_cast<double>(net));
        slot[kLineTax] = Money(static_cast<double>(vat));
        if (!WriteProductLine())
            return false;
    }
    // The goods are known only after the last line, so the rest that FillOrder could not place is
    // added here. Lines without a rate added nothing above; their amount is part of this rest.
    if (productVat) {
        const long long rest = a.total - (a.goodsVat + a.insuranceVat + a.postageVat + a.insuranceNet +
                                          a.postageNet + a.goodsNet);
        (m_nTaxModel == 0 ? a.goodsNet : a.goodsVat) += rest;
    }
    // The custom values are written once, after all lines, because every label goes into the same
    // set. With nothing to store the write is skipped and counts as success.
    return !customValues || WriteCustomValues() != -1;
}
