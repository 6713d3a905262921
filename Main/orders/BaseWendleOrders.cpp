/*
 * Moves the views between their records and numbered keys of one ini section. A single table pairs
 * each key with a ViewRecord member, and both the reading and the writing loop walk it, so an
 * entry added there is loaded and saved alike. LoadViews relies on m_nNumViews being set
 * beforehand, while the writer derives its own clamped count from it. Names sit in a separate
 * array beside the records, and view n is found at index n-1 in both. The ticked rows have no part
 * in this and are not written by SaveViews.
 */
#include "Main/orders/BaseWendleOrders.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/PrivateProfile.h"

#include <algorithm>

namespace {

// One key of a view: exactly one of the three members is set.
struct ViewKey {
    // The key without its view number, which NumberedViewKey appends.
    const char* name;
    // Both loops test number first, then flag, and treat whatever is left as text, so an entry
    // must set one of the three pointers.
    long ViewRecord::*number = nullptr;
    bool ViewRecord::*flag = nullptr;
    CString ViewRecord::*text = nullptr;
    const char* defaultText = "";
};

// The parameter type of each of these helpers fixes which pointer is set; pairing a key with a
// member of another type does not compile.
constexpr ViewKey ViewNumber(const char* name, long ViewRecord::*member) {
    return {name, member, nullptr, nullptr};
}
constexpr ViewKey ViewFlag(const char* name, bool ViewRecord::*member) {
    return {name, nullptr, member, nullptr};
}
// The default matters for loading alone. Saving writes the text the record holds, even when it is
// empty.
constexpr ViewKey ViewText(const char* name, CString ViewRecord::*member, const char* def = "") {
    return {name, nullptr, nullptr, member, def};
}

// In the order the main program writes them, after "ViewName".
const ViewKey kViewKeys[] = {
    ViewNumber("ViewID", &ViewRecord::ViewID),
    ViewFlag("ViewStoreFilter", &ViewRecord::ViewStoreFilter),
    ViewFlag("IncAll", &ViewRecord::IncAll),
    ViewFlag("IncHeaders", &ViewRecord::IncHeaders),
    ViewFlag("IncQuotes", &ViewRecord::IncQuotes),
    ViewFlag("IncFooter", &ViewRecord::IncFooter),
    ViewFlag("IncHeader", &ViewRecord::IncHeader),
    ViewFlag("IncTots", &ViewRecord::IncTots),
    ViewFlag("IncMemo", &ViewRecord::IncMemo),
    ViewNumber("OutputFormat", &ViewRecord::OutputFormat),
    ViewFlag("OrdersSameLine", &ViewRecord::OrdersSameLine),
    ViewFlag("GroupOrdersByDay", &ViewRecord::GroupOrdersByDay),
    ViewNumber("SpecialFormat", &ViewRecord::SpecialFormat),
    ViewFlag("InvoiceNumber", &ViewRecord::InvoiceNumber),
    ViewFlag("IncludeColumn", &ViewRecord::IncludeColumn),
    ViewText("InvoiceValue", &ViewRecord::InvoiceValue),
    ViewText("IncludeColumnValue", &ViewRecord::IncludeColumnValue),
    ViewText("HelpLink", &ViewRecord::HelpLink),
    ViewFlag("Exportable", &ViewRecord::Exportable),
    ViewText("Separator", &ViewRecord::Separator, ","),
    ViewText("QuoteChar", &ViewRecord::QuoteChar),
    ViewText("FooterTxt", &ViewRecord::FooterTxt),
    ViewText("HeaderTxt", &ViewRecord::HeaderTxt),
    ViewFlag("ExportAllFields", &ViewRecord::ExportAllFields),
    ViewText("ExportFile", &ViewRecord::ExportFile),
    ViewText("ExportMemo", &ViewRecord::ExportMemo),
    ViewFlag("ViewIgnoreNoOrderLine", &ViewRecord::ViewIgnoreNoOrderLine),
    ViewFlag("ViewShowAdjustments", &ViewRecord::ViewShowAdjustments),
    ViewFlag("ViewHideCancelledOrders", &ViewRecord::ViewHideCancelledOrders),
    ViewFlag("ViewOnlyIncludeFullyPaidOrders", &ViewRecord::ViewOnlyIncludeFullyPaidOrders),
    ViewText("Description", &ViewRecord::Description),
};

// Views count from 1 in the file: "ViewID" with number 3 gives "ViewID3".
CString NumberedViewKey(const char* key, int number) {
    CString name;
    name.Format("%s%d", key, number);
    return name;
}

} // namespace

// Sizing the records here is what lets LoadViews and WriteViews index them after checking against
// kMaxViews alone.
CBaseWendleOrders::CBaseWendleOrders(int productId) : m_nProductId(productId), m_ViewRecords(kMaxViews) {
    SetErrorStep(-1);
}

CBaseWendleOrders::~CBaseWendleOrders() {
    SetErrorStep(-2);
}

// Start with m_arrViewNames empty: names are appended while records go to fixed places, so a
// view's name and record share an index only then.
void CBaseWendleOrders::LoadViews(CPrivateProfile& ini) {
    // The count is read again before each view; the records end at kMaxViews whatever it says.
    for (int view = 1; view - 1 < m_nNumViews && view - 1 < kMaxViews; ++view) {
        CString name;
        ini.GetString(kViewsSection, NumberedViewKey("ViewName", view), name, "");
        m_arrViewNames.Add(name);
        ViewRecord& record = m_ViewRecords[view - 1];
        for (const ViewKey& key : kViewKeys) {
            const CString keyName = NumberedViewKey(key.name, view);
            if (key.number) {
                int value = 0;
                ini.GetInt(kViewsSection, keyName, value, 0);
                record.*key.number = value;
            } else if (key.flag) {
                bool value = false;
                // The default is true for ViewStoreFilter alone; each other flag is asked for with
                // false, whatever a fresh ViewRecord starts with.
                ini.GetBool(kViewsSection, keyName, value, key.flag == &ViewRecord::ViewStoreFilter);
                record.*key.flag = value;
            } else {
                ini.GetString(kViewsSection, keyName, record.*key.text, key.defaultText);
            }
        }
    }
}

// The body stands in this .cpp, so a writer of another type must be used here, or instantiated
// here, to link.
template <class Writer> void CBaseWendleOrders::WriteViews(Writer& ini) const {
    // Clamping keeps the stored count equal to the number of views written: a count of -1 stores 0
    // and no view keys.
    const int count = static_cast<int>(std::clamp<long>(m_nNumViews, 0, kMaxViews));
    ini.WriteInt(kViewsSection, "NumViews", count);
    for (int view = 1; view <= count; ++view) {
        // There may be fewer names than views; a view without one gets an empty name instead of an
        // index past the array.
        ini.WriteString(kViewsSection, NumberedViewKey("ViewName", view),
                        view - 1 < m_arrViewNames.GetSize() ? m_arrViewNames[view - 1] : CString());
        const ViewRecord& record = m_ViewRecords[view - 1];
        for (const ViewKey& key : kViewKeys) {
            const CString keyName = NumberedViewKey(key.name, view);
            if (key.number)
                ini.WriteInt(kViewsSection, keyName, static_cast<int>(record.*key.number));
            else if (key.flag)
                ini.WriteBool(kViewsSection, keyName, record.*key.flag);
            else
                ini.WriteString(kViewsSection, keyName, record.*key.text);
        }
    }
}

void CBaseWendleOrders::SaveViews(CPrivateProfile& ini) {
    WriteViews(ini);
}

// A set makes repeated calls harmless to the count: ticking row 4 twice counts once, and clearing
// an unticked row changes nothing.
void CBaseWendleOrders::SetCheck(int row, bool checked) {
    if (checked)
        m_setCheckedRows.insert(row);
    else
        m_setCheckedRows.erase(row);
}
