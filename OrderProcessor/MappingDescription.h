#pragma once
// The texts the Options window's list shows for a mapping. A position the catalogue does not hold
// shows as an entry without a name.
#include "OrderProcessor/MappingRecord.h"

class CRuleCatalogue;

// "Delivered and " (or "Delivered" before a rule without a value) when the delivery check is on,
// then the rule's name with the value directly after it.
CString DescribeMappingRule(const MappingRecord& mapping, const CRuleCatalogue& catalogue);
// The found (or found and delivered) action's name, a blank and its value.
CString DescribeFoundAction(const MappingRecord& mapping, const CRuleCatalogue& catalogue);
// The same for the not-delivered action; empty without the delivery check.
CString DescribeNotDeliveredAction(const MappingRecord& mapping, const CRuleCatalogue& catalogue);
