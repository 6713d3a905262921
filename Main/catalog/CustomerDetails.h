#pragma once
// The sixteen texts of one customer or supplier as its details window edits them and the
// customer writer stores them, with the most characters each column holds.
#include "Platform/Afx/String.h"

class CFNKDAddress;

struct CustomerDetails {
    CString address1, address2, address3, address4; // 255 each
    CString buyerID;                                // 50
    CString company;                                // 255
    CString country;                                // 50
    CString county;                                 // 100
    CString email;                                  // 255
    CString fax;                                    // 50
    CString name;                                   // 255
    CString tel;                                    // 100
    CString postCode;                               // 50
    CString vatNumber;                              // 50
    CString code;                                   // 50
    CString notes;                                  // 10000

    // The current row's texts.
    static CustomerDetails FromRecord(const CFNKDAddress& record);
};

// The entry as text for the clipboard: each filled value followed by CR LF, empty ones left out,
// the notes never. includeAll adds the buyer ID first and the telephone, fax, e-mail, VAT number
// and code last.
CString CustomerClipboardText(const CustomerDetails& details, bool includeAll);
