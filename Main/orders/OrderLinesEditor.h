#pragma once
// The order lines page's order, without its window: the lines as the page holds them, the order's
// totals and their texts, the commands that change them in memory (add, edit, remove, bulk add,
// insurance, P&P, currency) and the save that writes them. The page holds every line of an order,
// however many; its add commands stop at 200 lines. Nothing is written before the save, and the
// save writes the order row, its lines and their stock in one transaction or nothing at all.
#include "Main/orders/CurrencyFormatter.h"
#include "Platform/Afx/String.h"

#include <vector>

// The invoice number of the order shown or being added: the order lines page's invoice number field,
// read by the shipping page and by the add-order wizard's order writer.
extern CString g_sWizardInvoiceNumber;
// Set by every edit of the order lines page, cleared when a page is made; the orders window reads it
// after the sheet closed with OK.
extern bool g_bOrderLinesPageChanged;

class CBulkAddRows;
class CDBAccess;
class COrderItemValues;

struct OrderLineSlot {
    CString sItemID;
    CString sItemTitle;
    CString sSKU;
    long nQty = 0;
    long nLoadedQty = 0;
    long nShipped = 0;
    double dPrice = 0;
    double dVAT = 0;
    double dTax = 0;
    double dPnP = 0;
    double dPnPTax = 0;
    double dTotal = 0;
    double dWeight = 0;
    // 0 added on the page, the stored key when read, negated when a stored line was removed,
    // kAddedThenRemoved for a line added and removed again before saving.
    long nOrderLineSeq = 0;
    bool bChanged = false;
};

class COrderLinesEditor {
public:
    static constexpr int kMaxLinesToAdd = 200;
    static constexpr long kAddedThenRemoved = 999999999;
    // The condition of the add-order wizard's new order.
    static constexpr const char* kNewOrderCondition = "1 = 2";

    explicit COrderLinesEditor(const CString& symbol);

    // Reads the order and its lines (nothing for a new order); false when the lines could not be
    // read, leaving the editor empty.
    bool Load(CDBAccess& database, const CString& orderCondition, long orderSeq);

    // The used slots, removed lines included: they stay until the save.
    int GetLineCount() const { return static_cast<int>(m_Lines.size()); }
    const OrderLineSlot& Line(int index) const { return m_Lines[static_cast<size_t>(index)]; }
    bool CanAddLines() const { return GetLineCount() < kMaxLinesToAdd; }

    // Adds a line taken from the line window; the first line of an order brings its symbol.
    // Returns the new slot's index.
    int AddLine(const OrderLineSlot& line, const CString& dialogSymbol);
    void EditLine(int index, const OrderLineSlot& edited);
    // Removes the line from the order. Its P&P is the order's: it moves to the line that
    // PostageHeir names, so the order's P&P stays until the user changes it.
    void RemoveLine(int index);
    // The line that takes the P&P of line `index` when it is removed: the first other line still
    // in the order; -1 when the line carries no P&P or no other line is left.
    int PostageHeir(int index) const;
    // Adds the bulk window's rows up to 200 lines; returns how many rows were left out.
    int BulkAdd(const std::vector<OrderLineSlot>& rows);

    // The totals after a line changed by these amounts; the goods tax follows the subtotal when
    // every line shares one VAT rate.
    void ApplyLineTotals(double goods, double goodsTax, double pnp, double pnpTax, double weight,
                         double vatRate, int extraSlots);
    // The insurance and P&P texts as typed; true when either amount changed.
    bool ApplyAmountEdits();
    // A currency text of exactly one character becomes the order's symbol; false for any other.
    bool ChangeCurrency(const CString& currency);
    // The total texts from the amounts, with the current symbol.
    void RefreshTotalTexts();
    // The outstanding text from the grand total and the amount paid, and the payment status
    // that the save would leave.
    void RefreshOutstanding();
    double OutstandingAmount() const;
    long ShownPaymentStatus() const;
    // A copy with the insurance and P&P texts as typed taken into its totals: what the window
    // shows while the user types, before the amounts are taken on leaving the box.
    COrderLinesEditor WithAmountsTyped() const;

    // The save: the order row, the lines to insert, update and delete with their stock, the
    // part-paid rule and the order's derived columns, all in one transaction under the database's
    // write lock. colour: the nRGB to store. On success the slots hold their stored keys and the
    // out-of-stock product ids are given; on failure nothing was written and the editor is as it
    // was.
    bool Save(CDBAccess& database, long colour, CString& outOfStockIds);

    CString Money(double value) const { return m_Formatter.FormatAmount(value, true, false); }

    CCurrencyFormatter m_Formatter;
    std::vector<OrderLineSlot> m_Lines;

    // Texts of the page.
    CString m_sGrandTotalText;
    CString m_sPnPText;
    CString m_sNetTotalText;
    CString m_sTaxText;
    CString m_sSubTotalText;
    CString m_sPaymentStatusText;
    CString m_sPurchaseOrderNum;
    CString m_sInsuranceText;
    CString m_sOrderDateText;
    CString m_sPaymentMethod;
    CString m_sOutstandingText;
    CString m_sCurrency;
    CString m_sLoadedCurrency;
    CString m_sInvoiceNumber;
    // "%Y/%m/%d %H:%M", as stored.
    CString m_sOrderDate;
    CString m_sSalesNum;

    double m_dSubTotal = 0;
    double m_dSubTotalTax = 0;
    double m_dTotalPnP = 0;
    double m_dTotalPnPTax = 0;
    double m_dInsurance = 0;
    double m_dInsuranceTax = 0;
    double m_dTotalTax = 0;
    double m_dNetTotal = 0;
    double m_dGrandTotal = 0;
    double m_dTotalPaid = 0;
    long m_nPaymentStatus = 6;
    long m_nTotalItems = 0;
    double m_dWeight = 0;
    long m_nColourSeq = -1;
    long m_nOrderSeq = -1;
    bool m_bLinesChanged = false;
    // Set by every change the page makes; the save writes only then.
    bool m_bPageChanged = false;

private:
    void ApplyLine(const OrderLineSlot& line, double sign);
    bool WriteOrder(CDBAccess& database, long colour, std::vector<OrderLineSlot>& lines,
                    CString& outOfStockIds);
};

// The text with its leading symbol, if any, replaced by the given one; an amount without a symbol
// gets it in front, keeping every digit.
CString WithCurrencySymbol(const CString& text, const CString& symbol);

// The line that the line window's texts give: amounts without their symbol, the VAT rate as a
// number, quantities as whole numbers.
OrderLineSlot LineFromItemValues(const COrderItemValues& item);
// The line of a bulk add row: item code and product code both the row's code, nothing shipped.
OrderLineSlot LineFromBulkRow(const CBulkAddRows& rows, int row);
// The line window's texts for a line of the page: money with the order's symbol, the rate with two
// decimals, the weight with "KG".
void ItemValuesFromLine(const OrderLineSlot& line, const CCurrencyFormatter& formatter,
                        COrderItemValues& item);

// The mark-paid button: an order not yet paid becomes paid now, its total paid its grand total.
// With stock on payment, the products of its lines leave stock, only when this call paid it.
// True when the statement ran.
bool MarkOrderPaid(CDBAccess& database, long orderSeq, const CString& paymentDate, bool updateStockOnPaid,
                   double outstanding);
