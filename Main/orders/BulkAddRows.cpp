/*
 * Holds the rows of a bulk entry window as text and switches their prices between net and
 * VAT-inclusive. m_bUseVATInclusivePrices is the state wanted, m_bPricesShownGross the state the
 * texts are in, and the conversions depend on keeping the two apart. FillRow writes net figures,
 * marks them up when wanted and then recalculates; RecalcRow itself goes to net, works out the
 * totals and goes back. FirstBadBox and BadBoxMessage share one table of checked columns.
 */
#include "Main/orders/BulkAddRows.h"

#include "Common/Settings/RegistryKey.h"

namespace {
constexpr char kBulkLastLineKey[] = "\\LastOrderLine";

struct CheckedColumn {
    CBulkAddRows::Column column;
    std::array<CString, CBulkAddRows::kRows> CBulkAddRows::*texts;
    LineValueBox said;
};
// The order decides what is reported first: a row with a bad quantity and a bad price names the
// quantity.
const CheckedColumn kCheckedColumns[] = {
    {CBulkAddRows::Column::Quantity, &CBulkAddRows::m_sQty, {"Quantity", LineValue::Quantity, nullptr}},
    {CBulkAddRows::Column::Price, &CBulkAddRows::m_sPrice, {"Price", LineValue::Money, "12.50"}},
    {CBulkAddRows::Column::PnP, &CBulkAddRows::m_sPnP, {"P&P", LineValue::Money, "3.95"}},
};
} // namespace

CBulkAddRows::CBulkAddRows(const CString& symbol) : m_Currency(symbol) {}

// Loads the wish alone; no text is converted here.
void CBulkAddRows::ReadStored() {
    m_bUseVATInclusivePrices =
        CRegistryKey().ReadBool(RegKeyOrderProcessing, kBulkLastLineKey, "UseVATInclusivePrices", false);
}

void CBulkAddRows::Store() const {
    CRegistryKey().WriteBool(RegKeyOrderProcessing, kBulkLastLineKey, "UseVATInclusivePrices",
                             m_bUseVATInclusivePrices);
}

// Leaves m_bPricesShownGross set, since other rows may still be gross; ConvertAllToNet clears it
// once the last row is done.
void CBulkAddRows::ConvertRowToNet(int row) {
    if (!m_bPricesShownGross)
        return;
    if (!HasContent(row)) {
        m_sPrice[row].Empty();
        m_sPnP[row].Empty();
        return;
    }
    const double rate = TextAmount(m_sVatRate[row]);
    // At a rate of 20 the factor is 100/120, so 12.00 becomes 10.00.
    ScaleMoneyText(m_sPrice[row], 100 / (rate + 100), m_Currency);
    ScaleMoneyText(m_sPnP[row], 100 / (rate + 100), m_Currency);
}

// Does not look at m_bPricesShownGross, so the row must be net on entry; a second call in a row
// would add the VAT twice.
void CBulkAddRows::ConvertRowToGross(int row) {
    if (!m_bUseVATInclusivePrices)
        return;
    if (!HasContent(row)) {
        m_sPrice[row].Empty();
        m_sPnP[row].Empty();
        return;
    }
    const double rate = TextAmount(m_sVatRate[row]);
    // At a rate of 20 the factor is 1.2, so 10.00 becomes 12.00.
    ScaleMoneyText(m_sPrice[row], (rate + 100) * 0.01, m_Currency);
    ScaleMoneyText(m_sPnP[row], (rate + 100) * 0.01, m_Currency);
    m_bPricesShownGross = true;
}

void CBulkAddRows::ConvertAllToNet() {
    if (!m_bPricesShownGross)
        return;
    for (int row = 0; row < kRows; ++row)
        ConvertRowToNet(row);
    // Cleared after the loop, because ConvertRowToNet does nothing once the flag is false.
    m_bPricesShownGross = false;
}

void CBulkAddRows::ConvertAllToGross() {
    for (int row = 0; row < kRows; ++row)
        ConvertRowToGross(row);
}

// Totals come from net values whatever is shown. With a gross price of 12.00, quantity 2 and rate
// 20, the price becomes 10.00, the line total 20.00 and the tax 4.00, and the price then returns
// to 12.00.
void CBulkAddRows::RecalcRow(int row) {
    ConvertRowToNet(row);
    const double rate = TextAmount(m_sVatRate[row]);
    const double goods = TextAmount(m_sPrice[row]) * TextAmount(m_sQty[row]);
    m_sLineTotal[row] = Money(goods);
    m_sTax[row] = Money((rate * 0.01) * goods);
    m_sPnPTax[row] = Money(TextAmount(m_sPnP[row]) * (rate * 0.01));
    ConvertRowToGross(row);
}

void CBulkAddRows::FillRow(int row, const ProductPick& product) {
    // Set before the first Money call so that the row's texts carry the product's symbol. All rows
    // share the formatter, and an empty currency keeps the symbol in use.
    if (!product.sCurrency.IsEmpty())
        m_Currency.SetSymbol(product.sCurrency);
    m_sPrice[row] = Money(product.dPrice);
    m_sQty[row] = "1";
    m_sPnP[row] = Money(product.dShipCost);
    m_sCode[row] = product.sSKU;
    m_sDescription[row] = product.sTitle;
    m_sVatRate[row].Format("%.2f", product.dVATRate);
    m_sWeight[row] = m_Currency.FormatAmount(product.dWeight, false, true);
    m_bRowFilled[row] = true;
    // Must come before RecalcRow: if another row has already set m_bPricesShownGross, RecalcRow
    // would take VAT off a price that was still net.
    ConvertRowToGross(row);
    RecalcRow(row);
}

void CBulkAddRows::ClearRow(int row, const CString& codeFound) {
    m_sPrice[row].Empty();
    m_sQty[row].Empty();
    m_sPnP[row].Empty();
    m_sDescription[row].Empty();
    m_sCode[row] = codeFound;
    // Takes the row out of FirstBadBox, even though its code may remain.
    m_bRowFilled[row] = false;
}

void CBulkAddRows::InclusiveChanged() {
    if (m_bUseVATInclusivePrices)
        ConvertAllToGross();
    else
        ConvertAllToNet();
}

std::optional<CBulkAddRows::BadBox> CBulkAddRows::FirstBadBox() const {
    for (int row = 0; row < kRows; ++row) {
        if (!m_bRowFilled[static_cast<size_t>(row)])
            continue;
        for (const CheckedColumn& checked : kCheckedColumns)
            if (!IsLineValueText(checked.said.kind, (this->*checked.texts)[static_cast<size_t>(row)],
                                 m_Currency.GetSymbol()))
                return BadBox{row, checked.column};
    }
    return std::nullopt;
}

// Rows are counted from 1 for the user: index 2 with code "AB1" reads " of row 3 (AB1)".
CString CBulkAddRows::BadBoxMessage(const BadBox& bad) const {
    const auto row = static_cast<size_t>(bad.row);
    for (const CheckedColumn& checked : kCheckedColumns) {
        if (checked.column != bad.column)
            continue;
        CString where;
        where.Format(" of row %d (%s)", bad.row + 1, m_sCode[row].GetString());
        return BadLineValueMessage(checked.said, where, (this->*checked.texts)[row],
                                   "No line is added until then.");
    }
    // Reached when the column has no entry in kCheckedColumns.
    return CString();
}
