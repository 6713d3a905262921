#pragma once
// Writes native order files: one row per order line, the rows of an order after its first one
// continuation rows with the same "Order ID". Made by code for the benchmarks, the sandbox tool and
// the tests, so that every writer of the format is this one and follows the importer.
#include <ostream>
#include <string>
#include <vector>

struct NativeFileCustomer {
    std::string name, telephone, email, address1, address2, county, postCode, country;
};

struct NativeFileLine {
    std::string itemId, title, sku;
    long quantity = 1;
    double price = 0;
};

struct NativeFileOrder {
    std::string orderId, salesNumber, paymentMethod, shippingMethod;
    // dd/mm/yyyy hh:mm, the importer's default date layout.
    std::string orderDate, paymentDate;
    std::string currency = "GBP";
    double subTotal = 0, postage = 0, grandTotal = 0;
    long paymentStatus = 10;
    NativeFileCustomer invoice, delivery;
    std::vector<NativeFileLine> lines;
    std::vector<std::string> customValues;
};

class CNativeOrderFileWriter {
public:
    // customColumns: how many "Custom:Entered val. n" columns the header names; an order's values
    // beyond it are dropped, missing ones left empty. moneySign goes before every amount (UTF-8).
    CNativeOrderFileWriter(std::ostream& out, int customColumns, std::string moneySign = "");

    void WriteHeader();
    void WriteOrder(const NativeFileOrder& order);
    std::string Money(double value) const;

private:
    // Fields holding the separator, a quote or a line break go in double quotes.
    static std::string Field(const std::string& text);

    std::ostream& m_out;
    int m_nCustomColumns;
    std::string m_strMoneySign;
};
