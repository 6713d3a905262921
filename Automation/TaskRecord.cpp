/*
 * Walks the bracketed day numbers up to the first match, skipping empty fields, which atol would
 * read as day 0.
 */
#include "Automation/TaskRecord.h"

#include "Common/Helpers/TextHelpers.h"

#include <cstdlib>

bool TaskRecord::IsExceptionDay(long dayNumber) const {
    CString field;
    for (int position = 0; position >= 0;) {
        position = ExtractBracketField(m_sExceptions, position, field);
        if (!field.IsEmpty() && std::atol(field) == dayNumber)
            return true;
    }
    return false;
}
