#pragma once
// The bulk add window's ten rows as texts. A row becomes an order line only when its Find filled
// it from a catalogue product; typing never does. Price and P&P may be shown including VAT (one
// state for the whole window); line total and taxes are always worked out from net values. OK
// takes the rows only when every number box of the filled rows holds a value it takes.
#include "Main/orders/CurrencyFormatter.h"
#include "Main/orders/OrderItemValues.h"

#include <array>
#include <optional>

class CBulkAddRows {
public:
    static constexpr int kRows = 10;

    explicit CBulkAddRows(const CString& symbol);

    // UseVATInclusivePrices, shared with the order line window.
    void ReadStored();
    void Store() const;

    bool HasContent(int row) const { return !m_sCode[row].IsEmpty() || !m_sQty[row].IsEmpty(); }
    void ConvertRowToNet(int row);
    void ConvertRowToGross(int row);
    void ConvertAllToNet();
    void ConvertAllToGross();
    // Leaving the quantity or price of a row.
    void RecalcRow(int row);
    // Find found and chose a product for the row.
    void FillRow(int row, const ProductPick& product);
    // Find chose none: the row is emptied but for the code the search stood on.
    void ClearRow(int row, const CString& codeFound);
    // The inclusive box was just ticked or cleared (m_bUseVATInclusivePrices holds the new state).
    void InclusiveChanged();
    // OK: every row net.
    void Accept() { ConvertAllToNet(); }

    // A row's number boxes, in the window's order.
    enum class Column { Quantity, Price, PnP };
    struct BadBox {
        int row = 0;
        Column column = Column::Quantity;
    };
    // The first box of a filled row, row by row, whose text is not what the box takes (as the
    // order line window checks its boxes); nothing when all are.
    std::optional<BadBox> FirstBadBox() const;
    // What the window says of it: the box, its row and product code, what it holds and what it takes.
    CString BadBoxMessage(const BadBox& bad) const;

    CString Money(double value) const { return m_Currency.FormatAmount(value, true, false); }

    CCurrencyFormatter m_Currency;
    std::array<CString, kRows> m_sPrice;
    std::array<CString, kRows> m_sQty;
    std::array<CString, kRows> m_sPnP;
    std::array<CString, kRows> m_sCode;
    std::array<CString, kRows> m_sDescription;
    bool m_bUseVATInclusivePrices = false;
    std::array<CString, kRows> m_sVatRate;
    std::array<CString, kRows> m_sTax;
    std::array<CString, kRows> m_sPnPTax;
    std::array<CString, kRows> m_sLineTotal;
    std::array<CString, kRows> m_sWeight;
    std::array<bool, kRows> m_bRowFilled{};
    bool m_bPricesShownGross = false;
};
