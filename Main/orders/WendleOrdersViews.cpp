#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Files/PartFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/PrivateProfile.h"
#include "Common/Settings/ProgressSink.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/MessageBox.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>

CProgressSink* g_pSaveProgress = nullptr;
CString g_sViewCaptionText;

namespace {

constexpr const char* kWendleOrdersViewsTitle = "Fennick Order Processing Error";
constexpr const char* kAppName = "Fennick Order Processing";
constexpr const char* kCatalogueFile = "VQ_FennickOrderFields.ini";
constexpr const char* kUserFile = "VQ_FennickOrderUsrFields.ini";
constexpr const char* kBackupFile = "VQ_FennickOrderUsrFields.bak";
constexpr const char* kStagingFile = "VQ_FennickOrderUsrFields.new";
// Delivered beside the programs: the first view of a folder that has no user copy yet.
constexpr const char* kDefaultViewsFile = "VQ_FennickOrderDefaultViews.ini";
constexpr const char* kViews = "Views";
constexpr const char* kDefaultViewName = "Default View";
constexpr const char* kWidthsSubkey = "\\IDWidths";
constexpr int kProgressBar = 1302;
constexpr int kMaxViews = CBaseWendleOrders::kMaxViews;

CString Numbered(const char* key, long number) {
    CString name;
    name.Format("%s%ld", key, number);
    return name;
}

CString FieldSection(long n) {
    return Numbered("Field", n);
}

CString IdText(long id) {
    CString text;
    text.Format("%ld", id);
    return text;
}

// The reader's lines go to the program log whatever the "Log to file" setting says.
void LogLine(const CString& text) {
    g_Log.WriteFileLine(text, true);
}

bool ShowsOrderLines(long fieldClass) {
    return fieldClass == 10 || fieldClass == 15;
}

bool ShowsCostPrice(long fieldClass) {
    return fieldClass == 14;
}

// The first found of the keys, each numbered or plain, in the user copy and the catalogue.
CString ReadViewText(CPrivateProfile& user, CPrivateProfile& catalogue, const CString& section,
                     const char* key, long view) {
    CString value;
    const CString numbered = Numbered(key, view);
    if (user.GetString(section, numbered, value, "") || catalogue.GetString(section, numbered, value, "") ||
        user.GetString(section, key, value, ""))
        return value;
    catalogue.GetString(section, key, value, "");
    return value;
}

// A program folder without a user copy (or with an empty one) takes the delivered default views
// as its user copy: every catalogue field in one view would list each order once per order line.
// Any user copy with text in it is the user's and is left alone.
bool TakeDefaultViews() {
    const CString userPath = GetProgramPath(kUserFile);
    if (!ReadFileText(userPath).IsEmpty() || ReadFileText(GetProgramPath(kDefaultViewsFile)).IsEmpty())
        return false;
    if (!CopyFileOver(GetProgramPath(kDefaultViewsFile), userPath))
        return false;
    LogLine("VQ_FennickOrderUsrFields.ini made from VQ_FennickOrderDefaultViews.ini\n");
    return true;
}

// With the whole-file copy every key of an empty file is tried again for seconds; a file that is
// missing or empty has nothing to wait for, so it is read without the copy.
std::unique_ptr<CPrivateProfile> OpenViewsFile(const char* name) {
    const bool hasText = !ReadFileText(GetProgramPath(name)).IsEmpty();
    return std::make_unique<CPrivateProfile>(name, true, hasText);
}

} // namespace

void BuildViewCaptionText(long view, const std::vector<CViewField*>& fields) {
    const char separator = static_cast<char>(0xAC);
    g_sViewCaptionText.Empty();
    for (const CViewField* field : fields) {
        if (field->m_nViewOrder[view] == 0)
            continue;
        g_sViewCaptionText += separator;
        g_sViewCaptionText += IdText(field->m_nID);
        g_sViewCaptionText += separator;
        g_sViewCaptionText += field->m_strViewNames[view];
        g_sViewCaptionText += separator;
    }
}

int CWendleOrdersDlg::LoadViews() {
    m_nFieldCount = 0;
    RunReported(kWendleOrdersViewsTitle, [&] {
        SetErrorStep(1);
        CBaseWendleOrders& list = m_OrderList;
        auto cataloguePtr = OpenViewsFile(kCatalogueFile);
        CPrivateProfile& catalogue = *cataloguePtr;
        auto user = OpenViewsFile(kUserFile);

        // Steps 2-3: how many views, falling back to the saved copy and then to one default view.
        int numViews = 0;
        bool defaultView = false;
        bool found = user->GetInt(kViews, "NumViews", numViews, 0);
        if (!found) {
            LogLine("No Views found in VQ_FennickOrderUsrFields.ini\n");
            LogLine("Copying backup file and re-trying\n");
            CopyFileOver(GetProgramPath(kBackupFile), GetProgramPath(kUserFile));
            // The cache holds the text read before the copy.
            user = OpenViewsFile(kUserFile);
            found = user->GetInt(kViews, "NumViews", numViews, 0);
            if (!found && TakeDefaultViews()) {
                user = OpenViewsFile(kUserFile);
                found = user->GetInt(kViews, "NumViews", numViews, 0);
            }
            if (!found) {
                defaultView = true;
                LogLine("No Views found in VQ_FennickOrderUsrFields.ini\n");
            }
        } else if (numViews == 0) {
            LogLine("0 Views found in VQ_FennickOrderUsrFields.ini\n");
            CString name;
            while (numViews < kMaxViews &&
                   user->GetString(kViews, Numbered("ViewName", numViews + 1), name, ""))
                ++numViews;
            if (numViews == 0) {
                LogLine("No view details found in VQ_FennickOrderUsrFields.ini\n");
                defaultView = true;
            }
        } else if (numViews < 0) {
            // A count below zero is damage: nothing of it can be read.
            LogLine("Error in number of views\n");
            defaultView = true;
        } else if (numViews > kMaxViews) {
            CString line;
            line.Format("%d Views found in VQ_FennickOrderUsrFields.ini, the first %d are read\n", numViews,
                        kMaxViews);
            LogLine(line);
            numViews = kMaxViews;
        }

        // Step 4.
        SetErrorStep(2);
        const int namesBefore = list.m_arrViewNames.GetSize();
        list.m_nNumViews = defaultView ? 1 : numViews;
        m_nViewCountAtLoad = list.m_nNumViews;
        list.LoadViews(*user);
        if (defaultView) {
            // The default view keeps its name and takes what the file says (or the defaults) for view 1.
            list.m_arrViewNames.SetSize(namesBefore);
            list.m_arrViewNames.Add(kDefaultViewName);
            list.m_ViewRecords[0].ViewID = 0;
            list.m_ViewRecords[0].ViewStoreFilter = true;
            // A new program folder has neither copy (or an empty one): the default view is written
            // once, so that the next run (an import reads the views every time) finds it and logs
            // no fall-back.
            if (!found && ReadFileText(GetProgramPath(kUserFile)).IsEmpty()) {
                CPrivateProfile fresh(kUserFile, true, false);
                list.SaveViews(fresh);
                LogLine("VQ_FennickOrderUsrFields.ini made with the view \"Default View\"\n");
            }
        }

        // Step 5.
        if (list.m_nCurrentView >= list.m_nNumViews) {
            list.m_nCurrentView = list.m_nNumViews - 1;
            if (list.m_nCurrentView < 0)
                LogLine("Error in number of views\n");
        }
        // A negative stored view would index before the per-view values.
        if (list.m_nCurrentView < 0)
            list.m_nCurrentView = 0;
        const long currentView = list.m_nCurrentView;
        const long views = list.m_nNumViews;

        // Step 7: the fields.
        SetErrorStep(3);
        list.m_bViewShowsOrderLines = false;
        list.m_bViewShowsCostPrice = false;
        bool anyViewKey = false;
        CRegistryKey registry;
        for (long n = 1;; ++n) {
            const CString section = FieldSection(n);
            int id = 0;
            if (!catalogue.GetInt(section, "ID", id, 0))
                break;
            int sortType = 1, filterType = 1, enabled = 1, fieldClass = 1;
            CString fieldSql, name;
            catalogue.GetInt(section, "SortType", sortType, 1);
            catalogue.GetString(section, "FieldSQL", fieldSql, "");
            catalogue.GetInt(section, "FilterType", filterType, 1);
            catalogue.GetInt(section, "Enabled", enabled, 1);
            catalogue.GetInt(section, "Class", fieldClass, 1);
            catalogue.GetString(section, "Name", name, "");

            long width = registry.ReadLong(RegKeyOrderProcessing, kWidthsSubkey, IdText(id), 0);
            long defaultWidth = width;
            if (width == 0) {
                int catalogueWidth = 100, userWidth = 0;
                catalogue.GetInt(section, "Width", catalogueWidth, 100);
                user->GetInt(section, "Width", userWidth, catalogueWidth);
                defaultWidth = catalogueWidth;
                width = userWidth;
            }
            bool noExport = false, total = false;
            user->GetBool(section, "NoExport", noExport, false);
            user->GetBool(section, "Total", total, false);

            auto* field = new CViewField(id, name, sortType, width, fieldSql, filterType, enabled, fieldClass,
                                         0, noExport, total, defaultWidth);
            list.m_arrViewFields.push_back(field);

            CString value;
            for (long k = 1; user->GetString(section, Numbered("Value", k), value, ""); ++k)
                field->m_arrRememberedValues.Add(value);

            for (long v = 0; v < views; ++v) {
                int order = 0, criteria = 0;
                CString lastString;
                anyViewKey |= user->GetInt(section, Numbered("Order", v), order, 0);
                anyViewKey |= user->GetString(section, Numbered("LastString", v), lastString, "");
                anyViewKey |= user->GetInt(section, Numbered("CriteriaSelected", v), criteria, 0);
                field->m_nViewOrder[v] = order;
                field->m_strViewTexts[0][v] = lastString;
                field->m_nViewCriteria[v] = criteria;
                field->m_strViewNames[v] = ReadViewText(*user, catalogue, section, "Name", v);
                field->m_strViewValues[v] = ReadViewText(*user, catalogue, section, "LookupSQL", v);
            }

            if (field->m_nViewOrder[currentView] != 0) {
                list.m_bViewShowsOrderLines |= ShowsOrderLines(fieldClass);
                list.m_bViewShowsCostPrice |= ShowsCostPrice(fieldClass);
            }
            ++m_nFieldCount;
            if (g_pSaveProgress)
                g_pSaveProgress->SetPos(kProgressBar, static_cast<int>(m_nFieldCount));
        }

        // Step 8: a file without any per-view key shows every field in the first view.
        if (!anyViewKey) {
            for (size_t i = 0; i < list.m_arrViewFields.size(); ++i) {
                CViewField* field = list.m_arrViewFields[i];
                field->m_nViewOrder[0] = static_cast<long>(i) + 1;
                list.m_bViewShowsOrderLines |= ShowsOrderLines(field->m_nClass);
                list.m_bViewShowsCostPrice |= ShowsCostPrice(field->m_nClass);
            }
        }
    });

    // Step 9: the user asked for the saved views; they are in place, so end without saving.
    if (BuildColumnOrder())
        std::_Exit(0);
    return static_cast<int>(m_nFieldCount);
}

int CWendleOrdersDlg::LoadViewsChecked() {
    int fields = 0;
    RunReported(kWendleOrdersViewsTitle, [&] { fields = LoadViews(); });
    return fields;
}

int CWendleOrdersDlg::LoadViewsSilently() {
    m_bSilent = true;
    const int fields = LoadViewsChecked();
    m_bSilent = false;
    return fields;
}

bool CWendleOrdersDlg::BuildColumnOrder() {
    bool problem = false;
    auto report = [&](const CString& text) {
        MessageBoxA(nullptr, text, kAppName, MB_OK | MB_ICONEXCLAMATION);
        LogLine(text + "\n");
        problem = true;
    };
    RunReported(kWendleOrdersViewsTitle, [&] {
        SetErrorStep(10);
        CBaseWendleOrders& list = m_OrderList;
        const long count = static_cast<long>(list.m_arrViewFields.size());
        const long view = list.m_nCurrentView;
        list.m_ColumnOrder.assign(count, 0);
        long back = count;
        for (long i = 0; i < count; ++i) {
            const long order = list.m_arrViewFields[i]->m_nViewOrder[view];
            CString text;
            if (order > count || order < 0) {
                // A negative place is as damaged as one past the end: neither has a column.
                if (!problem) {
                    text.Format("There is a gap in the allocated IDs %d", static_cast<int>(order));
                    report(text);
                }
            } else if (order > 0) {
                // A slot holding field 0 reads as free, so field 0 is never reported as a duplicate.
                if (list.m_ColumnOrder[order - 1] != 0 && !problem) {
                    text.Format("There are at least 2 items with an Order number of %d",
                                static_cast<int>(order));
                    report(text);
                }
                list.m_ColumnOrder[order - 1] = static_cast<int>(i);
            } else {
                --back;
                if (list.m_ColumnOrder[back] != 0 && !problem) {
                    text.Format("There is a problem with the order sequence.\nOrder value of %d is already "
                                "used by %d",
                                static_cast<int>(back), list.m_ColumnOrder[back]);
                    report(text);
                }
                list.m_ColumnOrder[back] = static_cast<int>(i);
            }
        }
        BuildViewCaptionText(view, list.m_arrViewFields);
    });
    if (!problem)
        return false;
    // No is the default: an unattended run must neither overwrite the shared file nor end.
    const int answer =
        MessageBoxA(nullptr,
                    "Do you want to use the previously saved views (to resolve the problem)?\n\n"
                    "This will automatically close Fennick Order Processing.",
                    kAppName, MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2);
    if (answer != IDYES)
        return false;
    CopyFileOver(GetProgramPath(kBackupFile), GetProgramPath(kUserFile));
    return true;
}

void CWendleOrdersDlg::SaveViewFiles() {
    CBaseWendleOrders& list = m_OrderList;
    CRegistryKey registry;
    for (const CViewField* field : list.m_arrViewFields)
        registry.WriteLong(RegKeyOrderProcessing, kWidthsSubkey, IdText(field->m_nID), field->m_nWidth);

    const CString userPath = GetProgramPath(kUserFile);
    const CString stagingPath = GetProgramPath(kStagingFile);
    CopyFileOver(userPath, GetProgramPath(kBackupFile));
    unlink(ToSystemPath(stagingPath));
    // A renamed caption, a filter criterion or a remembered value marks only its field.
    const bool fieldChanged = std::any_of(list.m_arrViewFields.begin(), list.m_arrViewFields.end(),
                                          [](const CViewField* field) { return field->m_bChanged; });
    if (!list.m_bViewsChanged && !fieldChanged)
        return;

    // Gathered and written in one piece: key by key, the file was rewritten once per key.
    // Defaults are left out so the file stays small.
    CPrivateProfile staging(stagingPath, false, false);
    staging.BeginWriteBatch();
    const long views = std::min<long>(list.m_nNumViews, kMaxViews);
    for (size_t i = 0; i < list.m_arrViewFields.size(); ++i) {
        const CViewField* field = list.m_arrViewFields[i];
        const CString section = FieldSection(static_cast<long>(i) + 1);
        if (field->m_nWidth != field->m_nDefaultWidth)
            staging.WriteInt(section, "Width", static_cast<int>(field->m_nWidth));
        if (field->m_bNoExport)
            staging.WriteString(section, "NoExport", "1");
        if (field->m_bTotal)
            staging.WriteString(section, "Total", "1");
        for (int k = 0; k < field->m_arrRememberedValues.GetSize(); ++k) {
            if (!field->m_arrRememberedValues[k].IsEmpty())
                staging.WriteString(section, Numbered("Value", k + 1), field->m_arrRememberedValues[k]);
        }
        for (long v = 0; v < views; ++v) {
            if (field->m_nViewOrder[v] != 0)
                staging.WriteInt(section, Numbered("Order", v), static_cast<int>(field->m_nViewOrder[v]));
            if (field->m_nViewCriteria[v] != 0)
                staging.WriteInt(section, Numbered("CriteriaSelected", v),
                                 static_cast<int>(field->m_nViewCriteria[v]));
            if (!field->m_strViewTexts[0][v].IsEmpty())
                staging.WriteString(section, Numbered("LastString", v), field->m_strViewTexts[0][v]);
            if (field->m_strViewNames[v] != field->m_strName)
                staging.WriteString(section, Numbered("Name", v), field->m_strViewNames[v]);
            if (!field->m_strViewValues[v].IsEmpty())
                staging.WriteString(section, Numbered("LookupSQL", v), field->m_strViewValues[v]);
        }
        if (g_pSaveProgress)
            g_pSaveProgress->SetPos(kProgressBar, static_cast<int>(i));
    }
    list.SaveViews(staging);
    if (!staging.CommitWriteBatch()) {
        // The user copy stays as it was; the next save tries again.
        LogLine("Unable to write " + stagingPath + "\n");
        return;
    }
    CopyFileOver(stagingPath, userPath);
}
