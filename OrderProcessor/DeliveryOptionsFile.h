#pragma once
// The options file (".zvo"): a whole set of mappings and the two courier addresses, carried from
// one installation or user to another. An INI file: "[DespatchDetails]" with "Version" (2),
// "Website", "Website2" and "NumOptions", then "[Option1]" .. "[Option<n>]", one mapping each.
// Rule and action positions travel as they are: they name entries of the reader's catalogue.
#include "OrderProcessor/MappingRecord.h"

#include <vector>

struct DeliveryOptions {
    std::vector<MappingRecord> Mappings;
    CString Website;
    CString Website2;

    bool operator==(const DeliveryOptions&) const = default;
};

enum class DeliveryOptionsRead {
    Read,
    // No "Version" (also a missing or unreadable file) or no "NumOptions": nothing is said.
    NotAnOptionsFile,
    // "Version" below 1, or a mapping count outside 0 .. kMaxDeliveryOptions.
    Invalid,
};

inline constexpr int kDeliveryOptionsVersion = 2;
inline constexpr int kMaxDeliveryOptions = 500;
inline constexpr const char* kInvalidOptionsFileMessage = "Invalid Options file";
inline constexpr const char* kOverwriteOptionsQuestion =
    "Do you want to overwrite all of your current options?";

// Writes the file under a temporary name beside it and renames it over the old one once whole, so
// a failed export leaves the old file. False when nothing was written.
bool WriteDeliveryOptionsFile(const CString& path, const DeliveryOptions& options);

// Reads the whole file into options, which is changed only when Read is returned; the file is not
// changed. A key that is missing takes its default (the delivery check off, positions 0, empty
// texts), so a mapping section that is missing gives a mapping of defaults.
DeliveryOptionsRead ReadDeliveryOptionsFile(const CString& path, DeliveryOptions& options);

// The last file name the export or the import used; "DeliveryOptions.zvo" in the home folder the
// first time.
CString ReadLastDeliveryOptionsFileName();
void WriteLastDeliveryOptionsFileName(const CString& path);
