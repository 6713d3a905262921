#pragma once
// The texts the Options window's list shows for a mapping. A position the catalogue does not hold
// shows as an entry without a name.
#include "OrderProcessor/HighlightColours.h"
#include "OrderProcessor/MappingRecord.h"

#include <vector>

class CRuleCatalogue;

// A colour value as a person reads it: the site's name for the colour, the number in brackets
// after it ("Yellow (65535)"); the value as it stands when the site has no colour of that number.
CString DescribeColourValue(const CString& value, const std::vector<HighlightColour>& colours);

// "Delivered and " (or "Delivered" before a rule without a value) when the delivery check is on,
// then the rule's name with the value directly after it. A colour value is named from `colours`.
CString DescribeMappingRule(const MappingRecord& mapping, const CRuleCatalogue& catalogue,
                            const std::vector<HighlightColour>& colours);
// The found (or found and delivered) action's name, a blank and its value.
CString DescribeFoundAction(const MappingRecord& mapping, const CRuleCatalogue& catalogue,
                            const std::vector<HighlightColour>& colours);
// The same for the not-delivered action; empty without the delivery check.
CString DescribeNotDeliveredAction(const MappingRecord& mapping, const CRuleCatalogue& catalogue,
                                   const std::vector<HighlightColour>& colours);
