#pragma once
// One rule or one action of the rule catalogue VQ_OrderStatus.ini.
#include "Platform/Afx/String.h"

// The kind of value a rule or action takes.
enum CatalogueValueType : int {
    // A Windows colour value (red in the low byte) as unsigned decimal text, "65535" for yellow.
    kCatalogueColourValue = 1,
    kCatalogueTextValue = 2,
    // No value: a mapping stores "".
    kCatalogueNoValue = 3,
};

struct CatalogueEntry {
    // The entry's number in the file; its presence marks the section as an entry.
    int ID = 0;
    CString Name;
    // A format with one "%s" for the mapping's value: a rule's condition on the orders (or a whole
    // UPDATE or INSERT statement), an action's assignments after SET.
    CString SQL;
    int Type = 0;

    bool operator==(const CatalogueEntry&) const = default;
};
