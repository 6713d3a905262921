/*
 * Moves one view of the order list to and from an INI file. kKeys pairs each settings key with its
 * ViewRecord member, and Write, Read and Apply all walk that one table, so a key added there is
 * written, read and applied. Read fills a Content without touching the list; a target view can
 * then come from FindView or AddView, and Apply copies the Content into it.
 */
#include "Main/orders/ViewFile.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/PrivateProfile.h"
#include "Main/orders/OrderListFill.h"

#include <algorithm>
#include <unistd.h>

namespace ViewFile {
namespace {

constexpr const char* kDetails = "ViewDetails";

// Exactly one of the three member pointers is set. The loops test number, then flag, and take what
// is left as text, so a Key with none set would be used through a null member pointer.
struct Key {
    const char* name;
    long ViewRecord::*number = nullptr;
    bool ViewRecord::*flag = nullptr;
    CString ViewRecord::*text = nullptr;
};

constexpr Key ViewNumberKey(const char* name, long ViewRecord::*member) {
    return {name, member, nullptr, nullptr};
}
constexpr Key ViewFlagKey(const char* name, bool ViewRecord::*member) {
    return {name, nullptr, member, nullptr};
}
constexpr Key ViewTextKey(const char* name, CString ViewRecord::*member) {
    return {name, nullptr, nullptr, member};
}

// After "Version" and "Name", in the order written.
const Key kKeys[] = {
    ViewFlagKey("IncQuotes", &ViewRecord::IncQuotes),
    ViewFlagKey("IncFooter", &ViewRecord::IncFooter),
    ViewFlagKey("IncHeader", &ViewRecord::IncHeader),
    ViewFlagKey("IncTots", &ViewRecord::IncTots),
    ViewFlagKey("IncAll", &ViewRecord::IncAll),
    ViewFlagKey("IncHeaders", &ViewRecord::IncHeaders),
    ViewFlagKey("IncMemo", &ViewRecord::IncMemo),
    ViewNumberKey("OutputFormat", &ViewRecord::OutputFormat),
    ViewFlagKey("OrdersSameLine", &ViewRecord::OrdersSameLine),
    ViewFlagKey("GroupOrdersByDay", &ViewRecord::GroupOrdersByDay),
    ViewNumberKey("SpecialFormat", &ViewRecord::SpecialFormat),
    ViewFlagKey("InvoiceNumber", &ViewRecord::InvoiceNumber),
    ViewFlagKey("IncludeColumn", &ViewRecord::IncludeColumn),
    ViewTextKey("InvoiceValue", &ViewRecord::InvoiceValue),
    ViewTextKey("IncludeColumnValue", &ViewRecord::IncludeColumnValue),
    ViewTextKey("HelpLink", &ViewRecord::HelpLink),
    ViewFlagKey("Exportable", &ViewRecord::Exportable),
    ViewTextKey("Separator", &ViewRecord::Separator),
    ViewTextKey("QuoteChar", &ViewRecord::QuoteChar),
    ViewTextKey("FooterTxt", &ViewRecord::FooterTxt),
    ViewTextKey("HeaderTxt", &ViewRecord::HeaderTxt),
    ViewFlagKey("ExportAllFields", &ViewRecord::ExportAllFields),
    ViewTextKey("ExportFile", &ViewRecord::ExportFile),
    ViewTextKey("ExportMemo", &ViewRecord::ExportMemo),
    ViewTextKey("Description", &ViewRecord::Description),
};

CString ViewFileFieldSection(long place) {
    CString section;
    section.Format("Field%ld", place);
    return section;
}

} // namespace

bool Write(const CString& path, const CBaseWendleOrders& list, long view, const CString& viewName) {
    // Without this, column sections of an earlier, longer view would stay behind the new ones and
    // Read would take them up as well.
    unlink(ToSystemPath(path));
    CPrivateProfile ini(path, false, false);
    if (!ini.WriteInt(kDetails, "Version", kVersion))
        return false;
    ini.WriteString(kDetails, "Name", viewName);
    const ViewRecord& record = list.m_ViewRecords[view];
    for (const Key& key : kKeys) {
        if (key.number)
            ini.WriteInt(kDetails, key.name, static_cast<int>(record.*key.number));
        else if (key.flag)
            ini.WriteBool(kDetails, key.name, record.*key.flag);
        else
            ini.WriteString(kDetails, key.name, record.*key.text);
    }
    long place = 0;
    // Sections are numbered by position, not by order value: columns with the order values 2, 5
    // and 9 become Field1, Field2 and Field3.
    for (const CViewField* field : COrderListFill::ViewColumns(list, view)) {
        const CString section = ViewFileFieldSection(++place);
        ini.WriteString(section, "Name", field->m_strViewNames[view]);
        ini.WriteString(section, "LookupSQL", field->m_strViewValues[view]);
        ini.WriteBool(section, "NoExport", field->m_bNoExport);
        ini.WriteBool(section, "Total", field->m_bTotal);
        ini.WriteInt(section, "ID", static_cast<int>(field->m_nID));
    }
    return true;
}

ReadResult Read(const CString& path, Content& content) {
    // Clears what an earlier read left, above all its columns, which are only appended below.
    content = Content();
    CPrivateProfile ini(path, false, false);
    if (!ini.GetInt(kDetails, "Version", content.nVersion, 0))
        return ReadResult::CantOpen;
    if (content.nVersion <= 0)
        return ReadResult::Invalid;
    ini.GetString(kDetails, "Name", content.strName, "");
    ViewRecord& record = content.Record;
    for (const Key& key : kKeys) {
        if (key.number) {
            // GetInt fills an int while the member is a long, so the value passes through a local.
            int value = 0;
            ini.GetInt(kDetails, key.name, value, 0);
            record.*key.number = value;
        } else if (key.flag) {
            bool value = false;
            ini.GetBool(kDetails, key.name, value, false);
            record.*key.flag = value;
        } else {
            // A file without "Separator" gives an empty one, unlike the user copy's ",".
            ini.GetString(kDetails, key.name, record.*key.text, "");
        }
    }
    for (long place = 1;; ++place) {
        const CString section = ViewFileFieldSection(place);
        Column column;
        int id = 0;
        // The first section without an ID ends the columns: with Field1, Field2 and Field4 in the
        // file, the last is not read.
        if (!ini.GetInt(section, "ID", id, 0))
            break;
        column.nID = id;
        // Id 132 of a version 1 file becomes 167, while 131 stays 131.
        if (content.nVersion == 1 && column.nID > 131)
            column.nID += 35;
        column.nPlace = place;
        ini.GetString(section, "Name", column.strName, "");
        ini.GetString(section, "LookupSQL", column.strLookupSQL, "");
        ini.GetBool(section, "NoExport", column.bNoExport, false);
        ini.GetBool(section, "Total", column.bTotal, false);
        content.Columns.push_back(column);
    }
    return ReadResult::Read;
}

long FindView(const CBaseWendleOrders& list, const CString& name) {
    // The smaller count keeps the index inside the names when the two differ.
    const long views = std::min<long>(list.m_nNumViews, list.m_arrViewNames.GetSize());
    for (long view = 0; view < views; ++view) {
        if (list.m_arrViewNames[view] == name)
            return view;
    }
    return -1;
}

long AddView(CBaseWendleOrders& list, const CString& name) {
    // With 198 views the new one gets index 198; with 199 nothing is added.
    if (list.m_nNumViews >= kImportViewLimit)
        return -1;
    const long view = list.m_nNumViews;
    // Brings the names to exactly `view` entries, so that the added name gets the same index as
    // its record and its field values.
    list.m_arrViewNames.SetSize(view);
    list.m_arrViewNames.Add(name);
    list.m_ViewRecords[view] = ViewRecord();
    for (CViewField* field : list.m_arrViewFields) {
        // Order value 0 keeps a field out of the view, so the new view starts with no columns.
        field->m_nViewOrder[view] = 0;
        field->m_strViewNames[view].Empty();
        field->m_strViewValues[view].Empty();
        field->m_nViewCriteria[view] = 0;
        field->m_strViewTexts[0][view].Empty();
    }
    list.m_nNumViews = view + 1;
    list.m_nCurrentView = view;
    list.m_bViewsChanged = true;
    return view;
}

void Apply(const Content& content, CBaseWendleOrders& list, long target) {
    ViewRecord& record = list.m_ViewRecords[target];
    for (const Key& key : kKeys) {
        if (key.number)
            record.*key.number = content.Record.*key.number;
        else if (key.flag)
            record.*key.flag = content.Record.*key.flag;
        else
            record.*key.text = content.Record.*key.text;
    }
    // Clears the old places first, so that a field the file does not name leaves the view, though
    // it keeps its name and value texts there.
    for (CViewField* field : list.m_arrViewFields)
        field->m_nViewOrder[target] = 0;
    for (const Column& column : content.Columns) {
        for (CViewField* field : list.m_arrViewFields) {
            if (field->m_nID != column.nID)
                continue;
            field->m_nViewOrder[target] = column.nPlace;
            field->m_strViewNames[target] = column.strName;
            field->m_strViewValues[target] = column.strLookupSQL;
            // These two flags belong to the field and not to one view, so applying a file changes
            // them for every view that shows the field.
            field->m_bNoExport = column.bNoExport;
            field->m_bTotal = column.bTotal;
            break;
        }
    }
    // View 0 has no view before it to copy from.
    if (target > 0) {
        for (CViewField* field : list.m_arrViewFields) {
            if (!field->m_strViewNames[target].IsEmpty())
                continue;
            field->m_strViewNames[target] = field->m_strViewNames[target - 1];
            field->m_strViewValues[target] = field->m_strViewValues[target - 1];
        }
    }
    list.m_bViewsChanged = true;
}

} // namespace ViewFile
