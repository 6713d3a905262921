/*
 * Works out an order line's prices, taxes, totals and weight from the texts a window shows, and
 * writes the results back as formatted texts. An edit is handled by comparing the fields with a
 * remembered copy, taking prices back to net, recomputing taxes, then totals, and adding VAT again
 * if the inclusive box is ticked. The flag m_bPricesShownGross ties these steps together: it says
 * whether unit price and P&P currently include VAT, so each step that sets or converts them must
 * keep it right. The text checks come before acceptance, because the arithmetic reads unreadable
 * text as a number anyway.
 */
#include "Main/orders/OrderItemValues.h"

#include "Common/Database/DBProductDetails.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/catalog/CatalogSearch.h"
#include "Platform/Afx/CodePage.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace {

constexpr char kLastLineKey[] = "\\LastOrderLine";

// Ties a line member to its registry value name and the text used when none is stored. ReadStored
// and Store walk the same table, so a new entry is both read and written.
struct StoredText {
    CString COrderItemValues::*member;
    const char* name;
    const char* fallback;
};

// The pound sign of the sample line is UTF-8 inside the programs.
const StoredText kStoredTexts[] = {
    {&COrderItemValues::m_sItemCode, "LastItemCode", "1234567"},
    {&COrderItemValues::m_sProductCode, "LastProductCode", "NW421"},
    {&COrderItemValues::m_sItemDesc, "LastItemDesc", "Sample product title"},
    {&COrderItemValues::m_sItemPrice, "LastItemPrice",
     "\xC2\xA3"
     "0.85"},
    {&COrderItemValues::m_sItemQty, "LastItemQty", "1"},
    {&COrderItemValues::m_sItemTax, "LastItemTax",
     "\xC2\xA3"
     "0.15"},
    {&COrderItemValues::m_sItemTotal, "LastItemTotal",
     "\xC2\xA3"
     "1"},
    {&COrderItemValues::m_sItemPnP, "LastItemPnP",
     "\xC2\xA3"
     "0.25"},
    {&COrderItemValues::m_sItemPnPTax, "LastItemPnpTax",
     "\xC2\xA3"
     "0.04"},
    {&COrderItemValues::m_sItemPnPTotal, "LastItemPnPTotal",
     "\xC2\xA3"
     "0.29"},
    {&COrderItemValues::m_sItemWeight, "LastItemWeight", "1.00KG"},
    {&COrderItemValues::m_sVatRate, "LastVatRate", "20.0"},
    {&COrderItemValues::m_sTotal, "LastTotal",
     "\xC2\xA3"
     "1.29"},
};

// Reads leading digits only: "2.5" gives 2, and text without a number gives 0.
long WholeNumber(const CString& text) {
    return std::atol(text);
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A plain decimal number from `at` to the end: digits with at most one point, at least one digit.
bool ReadPlainNumber(const std::string& text, size_t at, double& value) {
    bool digit = false;
    bool point = false;
    for (size_t i = at; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            digit = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    // An empty rest or a lone "." gets through the loop and is turned down here.
    if (!digit)
        return false;
    // The loop has already refused forms that strtod would accept, such as "1e5", "0x10", "inf" or
    // a second sign.
    value = std::strtod(text.c_str() + at, nullptr);
    return true;
}

std::string Trimmed(const CString& text) {
    CString trimmed = text;
    trimmed.Trim();
    return trimmed.str();
}

// A whole number of 0 or more that fits a quantity.
bool IsQuantityText(const CString& text) {
    const std::string s = Trimmed(text);
    // Nine digits at most keep the value within a 32-bit long: 999999999 is below 2147483647.
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s)
        if (!IsDigit(c))
            return false;
    return true;
}

// A number of 0 or more, empty for 0, with an optional suffix ("%", "KG") in any case.
bool IsMeasureText(const CString& text, const char* suffix) {
    std::string s = Trimmed(text);
    const std::string end(suffix);
    // For "1.25 kg" the tail becomes "KG" and matches, and the second trim removes the blank
    // before it, leaving "1.25". Without a match the whole text must be a number.
    if (s.size() >= end.size()) {
        std::string tail = s.substr(s.size() - end.size());
        for (char& c : tail)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tail == end)
            s = Trimmed(s.substr(0, s.size() - end.size()).c_str());
    }
    double value = 0;
    // ReadPlainNumber takes no sign, so "-1" fails. A suffix alone, such as "KG", leaves an empty
    // text and passes as 0.
    return s.empty() || ReadPlainNumber(s, 0, value);
}

// Links a box to the member holding its text and to the name, kind and example used for checking
// and for the message.
struct CheckedBox {
    COrderItemValues::Box box;
    CString COrderItemValues::*text;
    LineValueBox said;
};
// The boxes OK checks, in the window's order.
const CheckedBox kCheckedBoxes[] = {
    {COrderItemValues::Box::UnitPrice,
     &COrderItemValues::m_sItemPrice,
     {"Unit price", LineValue::Money, "12.50"}},
    {COrderItemValues::Box::Quantity,
     &COrderItemValues::m_sItemQty,
     {"Quantity", LineValue::Quantity, nullptr}},
    {COrderItemValues::Box::Shipped,
     &COrderItemValues::m_sShipped,
     {"Shipped", LineValue::Quantity, nullptr}},
    {COrderItemValues::Box::Tax, &COrderItemValues::m_sItemTax, {"Tax", LineValue::Money, "2.50"}},
    {COrderItemValues::Box::VatRate, &COrderItemValues::m_sVatRate, {"VAT rate", LineValue::Rate, "20"}},
    {COrderItemValues::Box::PnP, &COrderItemValues::m_sItemPnP, {"P&P", LineValue::Money, "3.95"}},
    {COrderItemValues::Box::PnPTax, &COrderItemValues::m_sItemPnPTax, {"P&P tax", LineValue::Money, "0.79"}},
    {COrderItemValues::Box::Weight,
     &COrderItemValues::m_sItemWeight,
     {"Weight", LineValue::Weight, "1.25KG"}},
};

// Two decimals whatever the rate, so 20 becomes "20.00".
CString RateText(double rate) {
    CString text;
    text.Format("%.2f", rate);
    return text;
}

} // namespace

// Copies the values out of the current row, so the pick stays as it is when the recordset moves
// on.
ProductPick ReadProductPick(const CDBProductDetails& products) {
    ProductPick pick;
    pick.sSKU = products.m_sSKU;
    pick.sTitle = products.m_sTitle;
    pick.dPrice = products.m_dPrice;
    pick.dShipCost = products.m_dShipCost;
    pick.dVATRate = products.m_dVATRate;
    pick.dWeight = products.m_dWeight;
    pick.sCurrency = products.m_sCurrency;
    pick.nID = products.m_nID;
    return pick;
}

CString ProductCodeFilter(const CString& code, bool liveOnly) {
    // The wildcards are escaped while the pattern is built and the quotes doubled last, over the
    // finished pattern; kLikeEscape then has to follow the closing quote.
    CString filter =
        FoldedExpression("sSKU") + " LIKE '" + EscapeSqlQuotes(LikeContainsPattern(code)) + "'" + kLikeEscape;
    if (liveOnly)
        filter += " AND [TProductMain].[nState] = 0";
    return filter;
}

double TextAmount(const CString& text) {
    const std::string s = Trimmed(text);
    // In "-£3.50" the character after the minus is neither digit nor point, so the minus is taken
    // off, the symbol stripped from "£3.50" and the result negated. "-3.50" skips this branch and
    // keeps its sign for atof.
    if (s.size() > 1 && s[0] == '-' && !IsDigit(s[1]) && s[1] != '.')
        return -std::atof(StripCurrencySymbol(s.substr(1).c_str()));
    return std::atof(StripCurrencySymbol(text));
}

bool ReadMoneyText(const CString& text, const CString& symbol, double& amount) {
    const std::string s = Trimmed(text);
    amount = 0;
    if (s.empty())
        return true;
    size_t at = 0;
    bool negative = false;
    bool signed_ = false;
    auto readSign = [&] {
        if (at < s.size() && (s[at] == '-' || s[at] == '+')) {
            negative = s[at] == '-';
            signed_ = true;
            ++at;
        }
    };
    readSign();
    const std::string& own = symbol.str();
    // The given symbol is tried first because it may be several characters long or made of
    // letters, which the branch for an unknown symbol refuses.
    if (!own.empty() && s.compare(at, own.size(), own) == 0) {
        at += own.size();
    } else if (at < s.size() && !IsAsciiAlnum(s[at]) && s[at] != '.' && s[at] != '-' && s[at] != '+') {
        char32_t c = 0;
        // The symbol is skipped as a whole character: the pound sign is two bytes in UTF-8. A byte
        // that does not decode counts as one, so the position still moves on.
        const size_t length = DecodeUtf8Char(s, at, c);
        at += length == 0 ? 1 : length;
    }
    // A sign after the symbol is read only if none stood before it. "£-3.50" gives -3.5, while in
    // "-£-3.50" the second minus is left for ReadPlainNumber, which fails on it.
    if (!signed_)
        readSign();
    double value = 0;
    if (!ReadPlainNumber(s, at, value))
        return false;
    amount = negative ? -value : value;
    return true;
}

bool IsSingleCharacter(const CString& text) {
    if (text.IsEmpty())
        return false;
    char32_t c = 0;
    // Decodes just the first character; the text is a single character when that one uses up its
    // full length.
    const size_t length =
        DecodeUtf8Char(std::string_view(text.GetString(), static_cast<size_t>(text.GetLength())), 0, c);
    return static_cast<int>(length == 0 ? 1 : length) == text.GetLength();
}

bool IsLineValueText(LineValue kind, const CString& text, const CString& symbol) {
    double amount = 0;
    switch (kind) {
    case LineValue::Money:
        return ReadMoneyText(text, symbol, amount);
    case LineValue::Quantity:
        return IsQuantityText(text);
    case LineValue::Rate:
        return IsMeasureText(text, "%");
    case LineValue::Weight:
        return IsMeasureText(text, "KG");
    }
    return false;
}

CString BadLineValueMessage(const LineValueBox& box, const CString& where, const CString& typed,
                            const char* waiting) {
    // Indexed by the value of LineValue, so these texts must stay in the order of the enum, and a
    // new kind needs its text at the same position.
    static const char* const kWanted[] = {"an amount of money", "a whole number of 0 or more",
                                          "a rate of 0 or more", "a weight of 0 or more"};
    CString wanted = kWanted[static_cast<int>(box.kind)];
    if (box.example)
        wanted += CString(", such as ") + box.example;
    CString message;
    message.Format("The %s box%s holds \"%s\", which the line cannot take: type %s.\n\n%s", box.name,
                   where.GetString(), typed.GetString(), wanted.GetString(), waiting);
    return message;
}

void ScaleMoneyText(CString& text, double factor, const CCurrencyFormatter& currency) {
    double amount = 0;
    // Empty text reads as 0, so it is replaced by the formatted 0 rather than left empty.
    if (ReadMoneyText(text, currency.GetSymbol(), amount))
        text = currency.FormatAmount(amount * factor, true, false);
}

COrderItemValues::COrderItemValues(const CString& symbol) : m_Currency(symbol) {}

void COrderItemValues::ReadStored() {
    CRegistryKey registry;
    // Read before the texts because it decides whether they are loaded or emptied. With nothing
    // stored yet it is true, and the fallbacks fill in the sample line.
    m_bUseLastStoredItem = registry.ReadBool(RegKeyOrderProcessing, kLastLineKey, "UseLastStoredItem", true);
    for (const StoredText& stored : kStoredTexts)
        this->*stored.member = m_bUseLastStoredItem ? registry.ReadString(RegKeyOrderProcessing, kLastLineKey,
                                                                          stored.name, stored.fallback)
                                                    : CString();
    // The shipped quantity is not among the stored texts, so each line starts with none shipped.
    m_sShipped = "0";
    m_bUseVATInclusivePrices =
        registry.ReadBool(RegKeyOrderProcessing, kLastLineKey, "UseVATInclusivePrices", false);
    m_bOverrideTax = registry.ReadBool(RegKeyOrderProcessing, kLastLineKey, "OverrideTax", false);
    m_bPricesShownGross = false;
}

void COrderItemValues::Store() const {
    CRegistryKey registry;
    // The texts are written even when UseLastStoredItem is off; ReadStored then leaves them
    // unread.
    for (const StoredText& stored : kStoredTexts)
        registry.WriteString(RegKeyOrderProcessing, kLastLineKey, stored.name, this->*stored.member);
    registry.WriteBool(RegKeyOrderProcessing, kLastLineKey, "UseLastStoredItem", m_bUseLastStoredItem);
    registry.WriteBool(RegKeyOrderProcessing, kLastLineKey, "UseVATInclusivePrices",
                       m_bUseVATInclusivePrices);
    registry.WriteBool(RegKeyOrderProcessing, kLastLineKey, "OverrideTax", m_bOverrideTax);
}

// Divides the VAT out: 12.00 at a rate of 20 is scaled by 100 / 120 to 10.00. Clearing the flag
// makes a second call do nothing, so callers need not know which form the prices are in.
void COrderItemValues::ConvertToNet(const CString& oldRate) {
    if (!m_bPricesShownGross)
        return;
    const double rate = TextAmount(oldRate.IsEmpty() ? m_sVatRate : oldRate);
    ScaleMoneyText(m_sItemPrice, 100 / (rate + 100), m_Currency);
    ScaleMoneyText(m_sItemPnP, 100 / (rate + 100), m_Currency);
    m_bPricesShownGross = false;
}

// Adds the VAT: 10.00 at a rate of 20 becomes 12.00. Prices must be net on entry, since only the
// inclusive box is checked; a second call in a row would make it 14.40.
void COrderItemValues::ConvertToGross() {
    if (!m_bUseVATInclusivePrices)
        return;
    const double rate = TextAmount(m_sVatRate);
    ScaleMoneyText(m_sItemPrice, (rate + 100) * 0.01, m_Currency);
    ScaleMoneyText(m_sItemPnP, (rate + 100) * 0.01, m_Currency);
    // Copies the total as it stands, so m_sTotal must be current; RecalcTotals works it out just
    // before calling here.
    m_sItemTotal = m_sTotal;
    m_bPricesShownGross = true;
}

void COrderItemValues::RecalcTotals(bool display) {
    if (!m_bOverrideTax)
        ConvertToNet();
    // With a net price of 10.00, quantity 3 and tax 6.00, the item total is 30.00 and the total
    // 36.00. The total is built from the item total's text, so it has to come after it.
    m_sItemTotal = Money(TextAmount(m_sItemPrice) * TextAmount(m_sItemQty));
    m_sItemPnPTotal = Money(TextAmount(m_sItemPnP) + TextAmount(m_sItemPnPTax));
    m_sTotal = Money(TextAmount(m_sItemTotal) + TextAmount(m_sItemTax));
    if (display && !m_bOverrideTax)
        ConvertToGross();
}

void COrderItemValues::RecomputeTaxes(bool tax, bool pnpTax) {
    const double rate = TextAmount(m_sVatRate);
    if (tax)
        m_sItemTax = Money((rate * 0.01) * (TextAmount(m_sItemPrice) * TextAmount(m_sItemQty)));
    if (pnpTax)
        m_sItemPnPTax = Money(TextAmount(m_sItemPnP) * (rate * 0.01));
}

bool COrderItemValues::PriceFieldLeft(const Before& before) {
    // A rate changed while prices show gross is undone with the rate that grossed them up.
    ConvertToNet(before.sVatRate);
    // By now the prices are net. If the rate went from 20 to 10 with 12.00 shown, the old rate
    // gave back 10.00 and the new one will show 11.00. With the tax overridden, a new rate alone
    // recomputes no tax.
    const bool rateChanged = m_sVatRate != before.sVatRate && !m_bOverrideTax;
    const bool tax = rateChanged || m_sItemPrice != before.sItemPrice || m_sItemQty != before.sItemQty;
    const bool pnpTax = rateChanged || m_sItemPnP != before.sItemPnP;
    RecomputeTaxes(tax, pnpTax);
    // A P&P tax typed by hand is kept as typed, but the P&P total still has to follow it.
    const bool changed = tax || pnpTax || m_sItemPnPTax != before.sItemPnPTax;
    ConvertToGross();
    if (changed)
        RecalcTotals(true);
    return changed;
}

void COrderItemValues::QuantityLeft(const Before& before) {
    // Nothing is worked out from a text that is not a quantity: OK names it.
    if (!IsQuantityText(m_sItemQty))
        return;
    PriceFieldLeft(before);
    if (m_sItemQty == before.sItemQty)
        return;
    // Lowering the quantity from 5 to 3 with 5 shipped brings shipped down to 3.
    if (WholeNumber(m_sShipped) > WholeNumber(m_sItemQty))
        m_sShipped = m_sItemQty;
    // The line's own weight follows its quantity: a weight of 0 stays 0, and one that was
    // typed wrong is left for OK to name.
    const double oldQuantity = TextAmount(before.sItemQty);
    // The old quantity is the divisor, so it must be a valid number above 0. A weight of 1.00KG
    // for 2 items becomes 3.00 for 6.
    if (oldQuantity > 0 && IsQuantityText(before.sItemQty) && IsMeasureText(m_sItemWeight, "KG"))
        m_sItemWeight = Weight(TextAmount(m_sItemWeight) * TextAmount(m_sItemQty) / oldQuantity);
}

// With a quantity of 5, "7" becomes "5" and "-1" becomes "0". An unchanged text is left alone.
void COrderItemValues::ShippedLeft(const CString& shippedBefore) {
    if (m_sShipped == shippedBefore)
        return;
    if (WholeNumber(m_sShipped) < 0)
        m_sShipped = "0";
    if (WholeNumber(m_sShipped) > WholeNumber(m_sItemQty))
        m_sShipped = m_sItemQty;
}

void COrderItemValues::InclusiveChanged() {
    // Converted here rather than left to RecalcTotals, which converts nothing while the tax is
    // overridden.
    if (m_bUseVATInclusivePrices)
        ConvertToGross();
    else
        ConvertToNet();
    RecalcTotals(true);
}

void COrderItemValues::FillFromProduct(const ProductPick& product) {
    // Set before any amount is formatted, because Money writes with the current symbol. A product
    // without a currency keeps the line's own.
    if (!product.sCurrency.IsEmpty())
        m_Currency.SetSymbol(product.sCurrency);
    m_sItemCode.Empty();
    m_sProductCode = product.sSKU;
    m_sItemDesc = product.sTitle;
    m_sItemPrice = Money(product.dPrice);
    m_sItemQty = "1";
    m_sVatRate = RateText(product.dVATRate);
    m_sItemTotal.Empty();
    m_sItemPnP = Money(product.dShipCost);
    m_sItemPnPTotal.Empty();
    m_sItemWeight = Weight(product.dWeight);
    m_sTotal.Empty();
    m_sShipped = "0";
    // The values just set are net, whatever the window showed before.
    m_bPricesShownGross = false;
    // Taxes are worked out while the prices are still net, so this has to precede ConvertToGross.
    // RecalcTotals then fills the totals emptied above.
    RecomputeTaxes(true, true);
    ConvertToGross();
    RecalcTotals(true);
}

void COrderItemValues::CopyBackFromProduct(const ProductPick& product) {
    m_Currency.SetSymbol(product.sCurrency);
    m_sProductCode = product.sSKU;
    m_sItemDesc = product.sTitle;
    m_sItemPrice = Money(product.dPrice);
    m_sItemPnP = Money(product.dShipCost);
    m_sItemWeight = Weight(product.dWeight);
    m_sVatRate = RateText(product.dVATRate);
    m_bPricesShownGross = false;
    // The taxes use the quantity kept on the line. Prices stay net and the totals keep their old
    // texts until RecalcTotals or Accept runs.
    RecomputeTaxes(true, true);
}

void COrderItemValues::Accept() {
    // Without display the prices are not grossed up again. Unreadable text would count as a number
    // here, "abc" as 0, which is why FirstBadBox should have passed first.
    RecalcTotals(false);
}

COrderItemValues::Box COrderItemValues::FirstBadBox() const {
    // The table's order decides which box is named when several are wrong.
    for (const CheckedBox& checked : kCheckedBoxes)
        if (!IsLineValueText(checked.said.kind, this->*checked.text, m_Currency.GetSymbol()))
            return checked.box;
    return Box::None;
}

CString COrderItemValues::BadBoxMessage(Box box) const {
    for (const CheckedBox& checked : kCheckedBoxes)
        if (checked.box == box)
            return BadLineValueMessage(checked.said, CString(), this->*checked.text,
                                       "The line is not saved until then.");
    // Box::None has no entry in the table and gives an empty message.
    return CString();
}
