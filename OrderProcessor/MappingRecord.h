#pragma once
// One mapping of the order processor: find the orders that a catalogue rule selects with a value,
// optionally look each up on the courier's pages, note what was found, and apply a catalogue
// action with its value. Rules and actions are named by their 0-based position in the catalogue's
// lists, not by their ID, so reordering the catalogue file changes what a saved mapping does.
#include "Platform/Afx/String.h"

struct MappingRecord {
    CString Name;
    // Position in the catalogue's rules.
    int TestType = 0;
    // The rule's value; "!!" followed by a file name stands for that file's lines.
    CString TestValue;
    // Position in the catalogue's actions of the action for orders found (or found and delivered).
    int DeliveredAction = 0;
    CString DeliveredValue;
    // The action for orders found but not delivered.
    int NotDeliveredAction = 0;
    CString NotDeliveredValue;
    bool DeliveryCheck = false;
    // A mapping whose two flags were never saved reads both as on, and a new one starts so.
    bool Memo = true;
    bool StoreDelivery = true;

    bool operator==(const MappingRecord&) const = default;
};
