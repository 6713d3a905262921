#pragma once
// How the rules run asks whether an order was delivered. The program hands the run the courier
// check; tests hand it one that answers from a table.
#include "OrderProcessor/CourierCheck.h"

class CDBAccess;

class CDeliveryChecker {
public:
    virtual ~CDeliveryChecker() = default;
    // database is the run's connection; notes takes what the check appends to the order's memo.
    virtual DeliveryOutcome CheckDelivery(CDBAccess& database, COrderNoteWriter& notes, long nOrderSeq,
                                          const CString& sOrderID, bool memo, bool storeDelivery) = 0;
};

// The courier's pages, read by CCourierCheck with the run's two addresses.
class CCourierDeliveryChecker : public CDeliveryChecker {
public:
    explicit CCourierDeliveryChecker(const CourierSettings& settings) : m_settings(settings) {}
    DeliveryOutcome CheckDelivery(CDBAccess& database, COrderNoteWriter& notes, long nOrderSeq,
                                  const CString& sOrderID, bool memo, bool storeDelivery) override {
        CCourierCheck check(m_settings, database, notes);
        return check.CheckDelivery(nOrderSeq, sOrderID, memo, storeDelivery);
    }

private:
    CourierSettings m_settings;
};
