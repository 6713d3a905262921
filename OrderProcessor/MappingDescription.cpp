/*
 * Puts a mapping's rule and actions into words from the catalogue's names and the mapping's stored
 * values. The three mapping functions look up an entry by position, and the helpers accept the
 * null that an unknown position gives: the name is then empty and the value is shown as stored.
 */
#include "OrderProcessor/MappingDescription.h"

#include "OrderProcessor/RuleCatalogue.h"

#include <cstdlib>

namespace {

CString NameOf(const CatalogueEntry* entry) {
    return entry ? entry->Name : CString();
}

// The entry's type decides how a value is read: "65535" is looked up among the colours for a
// colour entry and stays "65535" for other types and for a null entry.
CString ValueOf(const CatalogueEntry* entry, const CString& value, const std::vector<HighlightColour>& colours) {
    return entry && entry->Type == kCatalogueColourValue ? DescribeColourValue(value, colours) : value;
}

CString DescribeAction(const CatalogueEntry* action, const CString& value,
                       const std::vector<HighlightColour>& colours) {
    // Catalogue names that lead into their value end in a blank of their own.
    const CString name = NameOf(action);
    // A blank is added only where the name has none: "Mark" and "Mark " with the value "x" both
    // give "Mark x".
    return name + (name.Right(1) == " " ? "" : " ") + ValueOf(action, value, colours);
}

} // namespace

CString DescribeColourValue(const CString& value, const std::vector<HighlightColour>& colours) {
    CString digits = value;
    digits.Trim();
    // Only plain digits count as a colour number, so "-1" comes back as stored and an empty value
    // is not taken for colour 0.
    if (digits.IsEmpty() || digits.SpanIncluding("0123456789") != digits)
        return value;
    const DWORD rgb = static_cast<DWORD>(std::strtoul(digits, nullptr, 10));
    // The first of the site's colours with that number, as the run's lines name it.
    for (const HighlightColour& colour : colours)
        if (colour.Colour == rgb && !colour.Name.IsEmpty()) {
            CString text;
            text.Format("%s (%s)", colour.Name.GetString(), digits.GetString());
            return text;
        }
    return value;
}

CString DescribeMappingRule(const MappingRecord& mapping, const CRuleCatalogue& catalogue,
                            const std::vector<HighlightColour>& colours) {
    const CatalogueEntry* rule = catalogue.Rule(mapping.TestType);
    CString text;
    if (mapping.DeliveryCheck) {
        text = "Delivered";
        // An unknown rule is treated as one with a value: the text is then "Delivered and "
        // followed by the stored value alone.
        if (!rule || rule->Type != kCatalogueNoValue)
            text += " and ";
    }
    return text + NameOf(rule) + ValueOf(rule, mapping.TestValue, colours);
}

CString DescribeFoundAction(const MappingRecord& mapping, const CRuleCatalogue& catalogue,
                            const std::vector<HighlightColour>& colours) {
    return DescribeAction(catalogue.Action(mapping.DeliveredAction), mapping.DeliveredValue, colours);
}

CString DescribeNotDeliveredAction(const MappingRecord& mapping, const CRuleCatalogue& catalogue,
                                   const std::vector<HighlightColour>& colours) {
    if (!mapping.DeliveryCheck)
        return CString();
    return DescribeAction(catalogue.Action(mapping.NotDeliveredAction), mapping.NotDeliveredValue, colours);
}
