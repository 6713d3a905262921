#pragma once
// The bulk add window's ten rows as texts. A row becomes an order line only when its Find filled
// it from a catalogue product; typing never does. Price and P&P may be shown including VAT (one
// state for the whole window); line total and taxes are always worked out from net values.
#include "Main/orders/CurrencyFormatter.h"
#include "Main/orders/OrderItemValues.h"

#include <array>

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
