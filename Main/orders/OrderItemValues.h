#pragma once
// The order line window's line, kept as the texts the window shows: codes, description, money
// texts with the order's symbol, quantities, weight and VAT rate. Every step reads the two-decimal
// texts of the steps before it. Unit price and P&P may be shown including VAT; they are net
// whenever m_bPricesShownGross is clear. The window moves its controls into these members before a
// step and back after it.
#include "Main/orders/CurrencyFormatter.h"
#include "Platform/Afx/String.h"

class CDBProductDetails;

// The product values that fill a line or a bulk add row, read from the product recordset's row.
struct ProductPick {
    CString sSKU;
    CString sTitle;
    double dPrice = 0;
    double dShipCost = 0;
    double dVATRate = 0;
    double dWeight = 0;
    CString sCurrency;
    long nID = -1;
};
ProductPick ReadProductPick(const CDBProductDetails& products);

// The filter that finds products whose code contains the given text, as a value: quotes doubled
// and LIKE's wildcards escaped, so "50%_OFF" finds itself and "O'Neil" is a code like another;
// letter case aside. liveOnly: products not deleted.
CString ProductCodeFilter(const CString& code, bool liveOnly);

// A field's amount: one leading character that is not a digit, point or minus dropped, then a
// decimal number up to the first character that does not belong to one; 0 for none. A minus
// before the symbol ("-£3.50") reads as the minus after it.
double TextAmount(const CString& text);
// The amount of a money text that holds nothing else: a number with an optional sign and one
// symbol before it, in either order ("£3.50", "£-3.50", "-£3.50"); empty text is 0. The symbol
// is the given one or any character that is not an ASCII letter or digit. False for "abc" or
// "3.50p".
bool ReadMoneyText(const CString& text, const CString& symbol, double& amount);
// True when the text is exactly one character (a UTF-8 sequence counting as one).
bool IsSingleCharacter(const CString& text);

// What the number boxes of an order line take, checked alike in every window that types a line
// before anything of it is saved.
enum class LineValue {
    // An amount of money as ReadMoneyText reads it; empty is 0.
    Money,
    // A whole number of 0 or more.
    Quantity,
    // A number of 0 or more, "%" after it allowed; empty is 0.
    Rate,
    // A number of 0 or more, "KG" after it allowed in any case; empty is 0.
    Weight,
};
struct LineValueBox {
    // The box as its window's caption names it.
    const char* name;
    LineValue kind;
    // A value to show as an example, or nullptr.
    const char* example;
};
bool IsLineValueText(LineValue kind, const CString& text, const CString& symbol);
// What a window says of a box that holds no value it takes: the box's name with `where` after it
// (" of row 3", or empty), what it holds, what it takes, then `waiting`, what is not saved until then.
CString BadLineValueMessage(const LineValueBox& box, const CString& where, const CString& typed,
                            const char* waiting);
// A money text times factor, as the formatter writes money; a text that is no amount of money is
// left as typed, for OK to name, rather than read as 0.
void ScaleMoneyText(CString& text, double factor, const CCurrencyFormatter& currency);

class COrderItemValues {
public:
    explicit COrderItemValues(const CString& symbol);

    // The texts of the last line accepted (UseLastStoredItem), else empty ones, and the flags.
    void ReadStored();
    // OK's write of the texts and flags.
    void Store() const;

    // What the window remembers before it takes an edited field.
    struct Before {
        CString sVatRate, sItemPrice, sItemQty, sItemPnP, sItemPnPTax;
    };
    Before Remember() const { return {m_sVatRate, m_sItemPrice, m_sItemQty, m_sItemPnP, m_sItemPnPTax}; }

    // Unit price and P&P without VAT, with the given rate text when one is given.
    void ConvertToNet(const CString& oldRate = CString());
    // Unit price and P&P with VAT when the inclusive box is ticked; the item total then shows the total.
    void ConvertToGross();
    // Item total, P&P total and total; display converts back to gross.
    void RecalcTotals(bool display);
    // Leaving the unit price, P&P, P&P tax or VAT rate field; true when the window must show the
    // texts and recalculate.
    bool PriceFieldLeft(const Before& before);
    // Leaving the quantity field: a negative quantity counts as 0, a changed one scales the weight
    // and caps the shipped quantity.
    void QuantityLeft(const Before& before);
    // Leaving the shipped field: between 0 and the quantity.
    void ShippedLeft(const CString& shippedBefore);
    // The inclusive box was just ticked or cleared (m_bUseVATInclusivePrices holds the new state).
    void InclusiveChanged();
    // Find: the line from a catalogue product, prices as the box says.
    void FillFromProduct(const ProductPick& product);
    // The product window's copy back: the product's values over the line, the quantity kept.
    void CopyBackFromProduct(const ProductPick& product);
    // OK: the totals from net prices.
    void Accept();

    // The boxes whose text OK checks, in the window's order.
    enum class Box { None, UnitPrice, Quantity, Shipped, Tax, VatRate, PnP, PnPTax, Weight };
    // The first box whose text is not what the box takes (Box::None when all are): amounts of
    // money (empty is 0), whole quantities of 0 or more, a VAT rate and a weight of 0 or more.
    Box FirstBadBox() const;
    // What the window says of that box: its name, what it holds and what it takes.
    CString BadBoxMessage(Box box) const;

    CString Money(double value) const { return m_Currency.FormatAmount(value, true, false); }
    CString Weight(double value) const { return m_Currency.FormatAmount(value, false, true); }

    CCurrencyFormatter m_Currency;
    CString m_sItemCode;
    CString m_sProductCode;
    CString m_sItemDesc;
    CString m_sItemPrice;
    CString m_sItemQty;
    CString m_sItemTax;
    CString m_sItemTotal;
    CString m_sItemPnP;
    CString m_sItemPnPTax;
    CString m_sItemPnPTotal;
    CString m_sItemWeight;
    CString m_sVatRate;
    CString m_sTotal;
    bool m_bUseLastStoredItem = true;
    CString m_sShipped = "0";
    bool m_bUseVATInclusivePrices = false;
    bool m_bOverrideTax = false;
    bool m_bPricesShownGross = false;

private:
    void RecomputeTaxes(bool tax, bool pnpTax);
};
