/*
 * Edits a copy of one mapping in a dialog whose inputs follow the type of the catalogue entry
 * chosen in each list. OnInitDialog fills the lists and spreads the stored values over the texts
 * and colour buttons; a later choice runs UpdateControls, which shows the inputs that fit. Rule
 * and action values stay in these inputs until OnOK turns them back into strings through ValueFor.
 * The name and the check boxes differ: data exchange writes them straight into m_mapping whenever
 * UpdateData(TRUE) runs.
 */
#include "OrderProcessor/MappingDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "OrderProcessor/OrderProcessorDialogTemplates.h"
#include "OrderProcessor/RuleCatalogue.h"
#include "OrderProcessor/SelectHighlightColourDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <cstdlib>

namespace {

const ErrorTitle kMappingTitle("Mappings Dlg Error");

// A stored colour is unsigned decimal; a signed one from elsewhere means the same bits.
COLORREF ColourOfValue(const CString& value) {
    // Parsed as a 64-bit number and then cut to 32 bits, so "4294967295" and "-1" both give
    // 0xFFFFFFFF.
    return static_cast<COLORREF>(std::strtoll(value, nullptr, 10));
}

// Writes the unsigned form that mappings store: pure red, 0x0000FF, becomes "255".
CString ValueOfColour(COLORREF colour) {
    CString text;
    text.Format("%u", static_cast<unsigned>(colour));
    return text;
}

// Lets callers pass a catalogue lookup straight in, without a null check of their own.
int TypeOf(const CatalogueEntry* entry) {
    return entry ? entry->Type : 0;
}

// The list's position; no selection counts as the first entry, as the inputs show it.
int ShownPosition(const CComboBox& list) {
    // GetCurSel is negative without a selection. The fallback to 0 is for display only: OnOK asks
    // the lists directly, so an unmade choice is not saved as position 0.
    const int position = list.GetCurSel();
    return position < 0 ? 0 : position;
}

// The value an entry of the type stores, from the group's inputs; false to keep the old value
// (an entry of no known type).
bool ValueFor(int type, const CColourButton& colour, const CString& text, CString& value) {
    switch (type) {
    case kCatalogueColourValue:
        value = ValueOfColour(colour.GetColour());
        return true;
    case kCatalogueTextValue:
        value = text;
        return true;
    case kCatalogueNoValue:
        // Clears what an earlier choice left, so no stale value is saved beside an entry that
        // takes none.
        value.Empty();
        return true;
    default:
        return false;
    }
}

} // namespace

// The mapping is copied, so the caller's record stays as it was until the caller takes m_mapping
// back. The catalogue and the site are held by reference and must outlive the dialog.
CMappingDlg::CMappingDlg(const CRuleCatalogue& catalogue, const MappingRecord& mapping,
                         const CSiteSession& site, CWnd* parent)
    : CResizableDialog(OrderProcessorDialogTemplate(IDD_MAPPING), parent), m_mapping(mapping),
      m_catalogue(catalogue), m_site(site) {
    // The three lists can share one handler because UpdateControls works out every group afresh.
    for (int id : {IDC_MAPPING_RULE, IDC_MAPPING_FOUND_ACTION, IDC_MAPPING_NOT_DELIVERED_ACTION})
        On(CBN_SELCHANGE, id, [this] { UpdateControls(); });
    // The colour buttons have opened their colour dialog by the time the click arrives here.
    for (int id : {IDC_MAPPING_DELIVERY_CHECK, IDC_MAPPING_RULE_COLOUR, IDC_MAPPING_FOUND_COLOUR,
                   IDC_MAPPING_NOT_DELIVERED_COLOUR})
        On(BN_CLICKED, id, [this] { UpdateControls(); });
    // Each button fills its own group's colour, whichever control has the focus.
    On(BN_CLICKED, IDC_MAPPING_RULE_HIGHLIGHT, [this] { OnGetHighlightColour(m_ruleColour); });
    On(BN_CLICKED, IDC_MAPPING_FOUND_HIGHLIGHT, [this] { OnGetHighlightColour(m_foundColour); });
    On(BN_CLICKED, IDC_MAPPING_NOT_DELIVERED_HIGHLIGHT,
       [this] { OnGetHighlightColour(m_notDeliveredColour); });
}

// Serves both directions of UpdateData. The lists and colour buttons are left out: OnInitDialog
// and OnOK move their contents by hand, because the chosen entry's type decides which input holds
// the value.
void CMappingDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_MAPPING_NAME, m_mapping.Name);
    DDX_Text(pDX, IDC_MAPPING_RULE_TEXT, m_strRuleText);
    DDX_Text(pDX, IDC_MAPPING_FOUND_TEXT, m_strFoundText);
    DDX_Text(pDX, IDC_MAPPING_NOT_DELIVERED_TEXT, m_strNotDeliveredText);
    DDX_Check(pDX, IDC_MAPPING_DELIVERY_CHECK, m_mapping.DeliveryCheck);
    DDX_Check(pDX, IDC_MAPPING_MEMO, m_mapping.Memo);
    DDX_Check(pDX, IDC_MAPPING_STORE_DELIVERY, m_mapping.StoreDelivery);
}

BOOL CMappingDlg::OnInitDialog() {
    // The members must be attached to their controls before the lists are filled and the colours
    // set through them below.
    m_ruleList.SubclassDlgItem(IDC_MAPPING_RULE, this);
    m_foundActionList.SubclassDlgItem(IDC_MAPPING_FOUND_ACTION, this);
    m_notDeliveredActionList.SubclassDlgItem(IDC_MAPPING_NOT_DELIVERED_ACTION, this);
    m_ruleColour.SubclassDlgItem(IDC_MAPPING_RULE_COLOUR, this);
    m_foundColour.SubclassDlgItem(IDC_MAPPING_FOUND_COLOUR, this);
    m_notDeliveredColour.SubclassDlgItem(IDC_MAPPING_NOT_DELIVERED_COLOUR, this);
    CResizableDialog::OnInitDialog();
    RunReported(kMappingTitle, [&] {
        constexpr UINT stay = 0x0001, right = 0x0008, widen = 0x0080, halfWider = 0x0204, halfRight = 0x0010,
                       corner = 0x000A;
        InitLayout({{IDC_MAPPING_NAME_LABEL, stay},
                    {IDC_MAPPING_DELIVERY_CHECK, stay},
                    {IDC_MAPPING_STORE_DELIVERY, stay},
                    {IDC_MAPPING_MEMO, right},
                    {IDC_MAPPING_NAME, widen},
                    {IDC_MAPPING_RULE_GROUP, widen},
                    {IDC_MAPPING_FOUND_GROUP, widen},
                    {IDC_MAPPING_NOT_DELIVERED_GROUP, widen},
                    {IDC_MAPPING_FOUND_TEXT, widen},
                    {IDC_MAPPING_NOT_DELIVERED_TEXT, widen},
                    {IDC_MAPPING_RULE, halfWider},
                    {IDC_MAPPING_FOUND_ACTION, halfWider},
                    {IDC_MAPPING_NOT_DELIVERED_ACTION, halfWider},
                    {IDC_MAPPING_RULE_COLOUR, halfRight},
                    {IDC_MAPPING_FOUND_COLOUR, halfRight},
                    {IDC_MAPPING_NOT_DELIVERED_COLOUR, halfRight},
                    {IDC_MAPPING_RULE_NUMBER, halfRight},
                    {IDC_MAPPING_FOUND_NUMBER, halfRight},
                    {IDC_MAPPING_NOT_DELIVERED_NUMBER, halfRight},
                    {IDC_MAPPING_RULE_HIGHLIGHT, halfRight},
                    {IDC_MAPPING_FOUND_HIGHLIGHT, halfRight},
                    {IDC_MAPPING_NOT_DELIVERED_HIGHLIGHT, halfRight},
                    {IDC_MAPPING_RULE_TEXT, halfRight | halfWider},
                    {IDOK, corner},
                    {IDCANCEL, corner}});

        // Names go in by catalogue order because the list index is saved as the catalogue
        // position; a list that sorted its items would save the wrong rule or action.
        for (const CatalogueEntry& rule : m_catalogue.Rules())
            m_ruleList.AddString(rule.Name);
        for (const CatalogueEntry& action : m_catalogue.Actions()) {
            m_foundActionList.AddString(action.Name);
            m_notDeliveredActionList.AddString(action.Name);
        }
        // A position the catalogue does not hold leaves its list without a selection.
        m_ruleList.SetCurSel(m_catalogue.Rule(m_mapping.TestType) ? m_mapping.TestType : -1);
        m_foundActionList.SetCurSel(m_catalogue.Action(m_mapping.DeliveredAction) ? m_mapping.DeliveredAction
                                                                                  : -1);
        m_notDeliveredActionList.SetCurSel(
            m_catalogue.Action(m_mapping.NotDeliveredAction) ? m_mapping.NotDeliveredAction : -1);

        // A colour's value stays with its swatch: switching to a text action starts with an empty text.
        if (TypeOf(m_catalogue.Action(m_mapping.DeliveredAction)) == kCatalogueTextValue)
            m_strFoundText = m_mapping.DeliveredValue;
        if (TypeOf(m_catalogue.Action(m_mapping.NotDeliveredAction)) == kCatalogueTextValue)
            m_strNotDeliveredText = m_mapping.NotDeliveredValue;
        // The value goes to one input only: a TestValue of "255" becomes a red swatch for a colour
        // rule and the text "255" for a text rule.
        switch (TypeOf(m_catalogue.Rule(m_mapping.TestType))) {
        case kCatalogueColourValue:
            m_ruleColour.SetColour(ColourOfValue(m_mapping.TestValue));
            break;
        case kCatalogueTextValue:
            m_strRuleText = m_mapping.TestValue;
            break;
        default:
            break;
        }
        if (TypeOf(m_catalogue.Action(m_mapping.DeliveredAction)) == kCatalogueColourValue)
            m_foundColour.SetColour(ColourOfValue(m_mapping.DeliveredValue));
        if (TypeOf(m_catalogue.Action(m_mapping.NotDeliveredAction)) == kCatalogueColourValue)
            m_notDeliveredColour.SetColour(ColourOfValue(m_mapping.NotDeliveredValue));
        // Must come before UpdateControls, whose UpdateData(TRUE) would otherwise replace the
        // texts set above with the contents of the still empty edit boxes.
        UpdateData(FALSE);
        UpdateControls();
    });
    // TRUE leaves it to the system to set the first focus.
    return TRUE;
}

// Derives the window's state from the lists, the delivery check and the button colours, so it can
// run after any change. Hidden inputs keep their contents: switching from a text action to a
// colour action and back shows the typed text again.
void CMappingDlg::UpdateControls() {
    RunReported(kMappingTitle, [&] {
        // Brings m_mapping.DeliveryCheck up to date before it is used below. The edited name
        // reaches m_mapping here too, even before OK.
        UpdateData(TRUE);
        const int ruleType = TypeOf(m_catalogue.Rule(ShownPosition(m_ruleList)));
        const int foundType = TypeOf(m_catalogue.Action(ShownPosition(m_foundActionList)));
        const int notDeliveredType = TypeOf(m_catalogue.Action(ShownPosition(m_notDeliveredActionList)));
        const bool check = m_mapping.DeliveryCheck;
        auto show = [this](std::initializer_list<int> ids, bool shown) {
            for (int id : ids)
                GetDlgItem(id)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        };
        show({IDC_MAPPING_RULE_COLOUR, IDC_MAPPING_RULE_NUMBER, IDC_MAPPING_RULE_HIGHLIGHT},
             ruleType == kCatalogueColourValue);
        show({IDC_MAPPING_RULE_TEXT}, ruleType == kCatalogueTextValue);
        show({IDC_MAPPING_FOUND_COLOUR, IDC_MAPPING_FOUND_NUMBER, IDC_MAPPING_FOUND_HIGHLIGHT},
             foundType == kCatalogueColourValue);
        show({IDC_MAPPING_FOUND_TEXT}, foundType == kCatalogueTextValue);
        // With the check off the whole group disappears, whatever type its action has, which is
        // why the two calls below test both conditions.
        show({IDC_MAPPING_NOT_DELIVERED_GROUP, IDC_MAPPING_NOT_DELIVERED_ACTION}, check);
        show({IDC_MAPPING_NOT_DELIVERED_COLOUR, IDC_MAPPING_NOT_DELIVERED_NUMBER,
              IDC_MAPPING_NOT_DELIVERED_HIGHLIGHT},
             check && notDeliveredType == kCatalogueColourValue);
        show({IDC_MAPPING_NOT_DELIVERED_TEXT}, check && notDeliveredType == kCatalogueTextValue);
        GetDlgItem(IDC_MAPPING_FOUND_GROUP)
            ->SetWindowText(check ? "If an order has been found and delivered:"
                                  : "If an order has been found:");
        // These two are disabled but not unticked, so both flags keep their values while the
        // delivery check is off.
        GetDlgItem(IDC_MAPPING_MEMO)->EnableWindow(check);
        GetDlgItem(IDC_MAPPING_STORE_DELIVERY)->EnableWindow(check);
        // All three numbers are refreshed, hidden ones included, so a number is right as soon as
        // its group is shown.
        const std::pair<int, const CColourButton*> numbers[] = {
            {IDC_MAPPING_RULE_NUMBER, &m_ruleColour},
            {IDC_MAPPING_FOUND_NUMBER, &m_foundColour},
            {IDC_MAPPING_NOT_DELIVERED_NUMBER, &m_notDeliveredColour}};
        for (const auto& [id, button] : numbers) {
            CString number;
            // Shown signed, unlike the stored form: the step through int makes 0xFFFFFFFF appear
            // as -1, where a 64-bit long alone would give 4294967295.
            number.Format("%ld", static_cast<long>(static_cast<int>(button->GetColour())));
            GetDlgItem(id)->SetWindowText(number);
        }
    });
}

// The button changes only when the picker was closed with OK and holds a colour; otherwise it
// keeps the one it had.
void CMappingDlg::OnGetHighlightColour(CColourButton& button) {
    RunReported(kMappingTitle, [&] {
        CSelectHighlightColourDlg picker(m_site);
        if (picker.DoModal() == IDOK)
            if (const auto colour = picker.GetPickedColour())
                button.SetColour(*colour);
        // Brings the number beside the button in line with the picked colour.
        UpdateControls();
    });
}

// Gathers the inputs into m_mapping and closes the window through the base class as the last step.
// A return before that call keeps the window open, as the missing name does.
void CMappingDlg::OnOK() {
    RunReported(kMappingTitle, [&] {
        // Typing in the name or a text has no handler here, so without this call the checks and
        // values below would use what the last UpdateControls read.
        UpdateData(TRUE);
        if (m_mapping.Name.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), kNameMissingMessage, AfxGetAppName(), MB_OK);
            return;
        }
        // A list without a selection (a position the catalogue lacks) keeps the mapping's position
        // and value: the user chose nothing there.
        if (const int rule = m_ruleList.GetCurSel(); rule >= 0) {
            m_mapping.TestType = rule;
            // A colour rule at position 3 with a red swatch gives TestType 3 and TestValue "255".
            // For an entry of unknown type the position is saved, but ValueFor leaves the old
            // value.
            ValueFor(TypeOf(m_catalogue.Rule(rule)), m_ruleColour, m_strRuleText, m_mapping.TestValue);
        }
        if (const int found = m_foundActionList.GetCurSel(); found >= 0) {
            m_mapping.DeliveredAction = found;
            ValueFor(TypeOf(m_catalogue.Action(found)), m_foundColour, m_strFoundText,
                     m_mapping.DeliveredValue);
        }
        // Kept whether the delivery check is on or not.
        if (const int notDelivered = m_notDeliveredActionList.GetCurSel(); notDelivered >= 0) {
            m_mapping.NotDeliveredAction = notDelivered;
            ValueFor(TypeOf(m_catalogue.Action(notDelivered)), m_notDeliveredColour, m_strNotDeliveredText,
                     m_mapping.NotDeliveredValue);
        }
        CResizableDialog::OnOK();
    });
}
