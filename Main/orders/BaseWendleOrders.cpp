#include "Main/orders/BaseWendleOrders.h"

#include "Common/Settings/ErrorReport.h"

CBaseWendleOrders::CBaseWendleOrders(int productId) : m_nProductId(productId), m_ViewRecords(kMaxViews) {
    SetErrorStep(-1);
}

CBaseWendleOrders::~CBaseWendleOrders() {
    SetErrorStep(-2);
}
