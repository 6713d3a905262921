/*
 * Sets up one list column from its definition and tells from its filter type whether its values
 * count as numbers.
 */
#include "Common/Orders/ViewField.h"

CViewField::CViewField(long id, const CString& name, long sortType, long width, const CString& fieldSQL,
                       long filterType, int enabled, long fieldClass, long firstViewOrder, bool noExport,
                       bool total, long defaultWidth)
    : m_nID(id), m_strName(name), m_nSortType(sortType), m_nWidth(width), m_nDefaultWidth(defaultWidth),
      m_strFieldSQL(fieldSQL), m_nFilterType(filterType), m_bNoExport(noExport), m_bTotal(total),
      m_bEnabled(enabled == 1), m_nClass(fieldClass) {
    // Just slot 0 gets an order here; the other 199 keep the 0 from the header's initialiser.
    m_nViewOrder[0] = firstViewOrder;
}

bool CViewField::IsNumeric() const {
    switch (m_nFilterType) {
    case 3:
    case 10:
    case 14:
    case 15:
    case 18:
    case 19:
    case 20:
        return true;
    default:
        return false;
    }
}
