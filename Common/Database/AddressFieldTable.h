#pragma once
// The customer address values of an order as the joined order queries name them (the invoice and
// delivery customers joined as Invoice and Delivery, and the order number), with display names.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <cstdint>

struct AddressFieldDescriptor {
    CString m_strName;
    CString m_strLabel;
    CString m_strLabel2; // equal to the label in every row
    CString m_strColumn;
    CString m_strExtra; // empty in every row
    BYTE m_bNumeric;    // the two customer keys
    BYTE m_bFlag2;      // false in every row
    std::int32_t m_nNumber;
};

constexpr int kCustomerAddressFieldCount = 32;

// Filled before the program's main code runs and never changed. The last row ends the table: empty
// names and the column "]".
extern const AddressFieldDescriptor CustomerAddressFields[kCustomerAddressFieldCount];
