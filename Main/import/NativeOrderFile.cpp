/*
 * Writes orders as comma-separated text in the native layout, one row per order line. WriteHeader
 * goes first and once; WriteOrder then follows with the same column sequence and the same number
 * of custom columns. The stream is held by reference, so it must outlive the writer.
 */
#include "Main/import/NativeOrderFile.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Orders/OrderCodeTables.h"

#include <cstdio>

CNativeOrderFileWriter::CNativeOrderFileWriter(std::ostream& out, int customColumns, std::string moneySign)
    : m_out(out), m_nCustomColumns(customColumns), m_strMoneySign(std::move(moneySign)) {}

void CNativeOrderFileWriter::WriteHeader() {
    // The names here and the values in WriteOrder match by position alone, so a column added or
    // moved in one must change in the other.
    m_out << "Order ID,Order number,Payment method,Shipping method,Order date,Payment date,Currency,"
             "Sub-total,Total P&P,Grand total,Payment Status,"
             "Invoice Customer,Invoice Telephone,Invoice Email,Invoice Address line 1,Invoice Address line 2,"
             "Invoice County,Invoice Postcode,Invoice Country,"
             "Delivery Customer,Delivery Address line 1,Delivery Address line 2,Delivery County,"
             "Delivery Postcode,Delivery Country,"
             "Item ID,Item title,SKU,Item quantity,Item price";
    for (int i = 1; i <= m_nCustomColumns; ++i)
        m_out << ",Custom:Entered val. " << i;
    m_out << "\r\n";
}

// Order and customer values repeat on every row, so an order with three lines gives three rows,
// and one without lines writes nothing.
void CNativeOrderFileWriter::WriteOrder(const NativeFileOrder& order) {
    const NativeFileCustomer& in = order.invoice;
    const NativeFileCustomer& to = order.delivery;
    for (const NativeFileLine& line : order.lines) {
        m_out << Field(order.orderId) << ',' << Field(order.salesNumber) << ',' << Field(order.paymentMethod)
              << ',' << Field(order.shippingMethod) << ',' << Field(order.orderDate) << ','
              << Field(order.paymentDate) << ',' << Field(order.currency) << ',' << Money(order.subTotal)
              << ',' << Money(order.postage) << ',' << Money(order.grandTotal) << ','
              << Field(GetPaymentStatusText(FormatLongText(order.paymentStatus), true).GetString());
        for (const std::string* field :
             {&in.name, &in.telephone, &in.email, &in.address1, &in.address2, &in.county, &in.postCode,
              &in.country, &to.name, &to.address1, &to.address2, &to.county, &to.postCode, &to.country,
              &line.itemId, &line.title, &line.sku})
            m_out << ',' << Field(*field);
        m_out << ',' << line.quantity << ',' << Money(line.price);
        // Keeps each row as wide as the header: with four custom columns and two values, the last
        // two stay empty. Values beyond the column count are dropped.
        for (int i = 0; i < m_nCustomColumns; ++i)
            m_out << ','
                  << (i < static_cast<int>(order.customValues.size()) ? Field(order.customValues[i]) : "");
        m_out << "\r\n";
    }
}

// The sign comes before the number, so -5 with "$" gives "$-5.00". The result is not quoted, so
// the sign must hold no comma, quote or line break.
std::string CNativeOrderFileWriter::Money(double value) const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return m_strMoneySign + text;
}

// Quotes only text holding a comma, quote or line break, and doubles inner quotes: 5" disk becomes
// "5"" disk".
std::string CNativeOrderFileWriter::Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}
