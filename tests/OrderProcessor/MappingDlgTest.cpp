// The Rule window offscreen: which inputs each catalogue type shows, what the delivery check
// changes, the values OK stores, and a colour taken from the highlight colour picker.
#include "OrderProcessor/MappingDlg.h"
#include "OrderProcessor/OrderProcessorDialogIds.h"
#include "OrderProcessor/RuleCatalogue.h"
#include "OrderProcessor/SelectHighlightColourDlg.h"
#include "support/SiteDatabase.h"
#include "support/UiTestSupport.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Rules and actions of each value type, in catalogue order.
constexpr const char* kRuleWindowCatalogue = "[Rule1]\r\nID=1\r\nName=Colour is\r\nSQL=nColour = %s\r\nType=1\r\n"
                                   "[Rule2]\r\nID=2\r\nName=Status is\r\nSQL=sStatus = '%s'\r\nType=2\r\n"
                                   "[Rule3]\r\nID=3\r\nName=Unpaid\r\nSQL=bPaid = 0\r\nType=3\r\n"
                                   "[Action1]\r\nID=1\r\nName=Set colour\r\nSQL=nColour = %s\r\nType=1\r\n"
                                   "[Action2]\r\nID=2\r\nName=Set status\r\nSQL=sStatus = '%s'\r\nType=2\r\n"
                                   "[Action3]\r\nID=3\r\nName=Mark shipped\r\nSQL=bShipped = 1\r\nType=3\r\n";

// Works the Rule window through its own controls, against a catalogue of three rules and three
// actions written anew for each test. A test fills a MappingRecord, builds the dialog from
// catalogue, record and Site(), and gives Run a callback that acts while DoModal is running; what
// was kept is read from dialog.m_mapping afterwards. Records and lists hold catalogue positions,
// not IDs: 0 takes a colour, 1 a text and 2 no value. A callback ends with a click on OK or
// Cancel, since DoModal would otherwise go on waiting.
class MappingDlgTest : public vqtest::SiteDatabaseTest {
protected:
    // The base comes first because Path() and Site() rest on its sandbox. The closing assertion
    // keeps the test body from running on a catalogue that was not read in full.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::UiApplication();
        RequestOffscreenDisplay(true);
        vqtest::WriteWholeFile(Path("catalogue.ini"), kRuleWindowCatalogue);
        catalogue.Load(Path("catalogue.ini").c_str(), false);
        ASSERT_EQ(catalogue.GetRuleCount(), 3);
    }
    // Run leaves its hook installed, and that hook refers to Run's own parameters, which are gone
    // by now; it is removed before another window can call it.
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        RequestOffscreenDisplay(false);
        SiteDatabaseTest::TearDown();
    }

    // Runs the Rule window; work handles it, nested handles the windows it opens.
    INT_PTR Run(CMappingDlg& dialog, const std::function<void(CMappingDlg&)>& work,
                const std::function<void(CWnd&)>& nested = nullptr) {
        // Capturing by reference is sound here because the hook is called from within DoModal
        // below, while this frame still exists.
        CWnd::SetModalHook([&](CWnd& window) {
            if (&window == &dialog) {
                work(dialog);
                return;
            }
            // The assertion returns from the hook, not from the test, so a stray window is
            // reported as a failure and the test goes on.
            ASSERT_TRUE(nested) << "no window expected here";
            nested(window);
        });
        return dialog.DoModal();
    }

    static bool Shown(CWnd& window, int id) {
        // isVisibleTo asks whether the control would show if its window did, so the answer does
        // not depend on the window itself being on a screen.
        return window.GetDlgItem(id)->GetWidget()->isVisibleTo(window.GetWidget());
    }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->IsWindowEnabled(); }
    static std::string Text(CWnd& window, int id) {
        CString text;
        window.GetDlgItem(id)->GetWindowText(text);
        return text.GetString();
    }
    static void SetText(CWnd& window, int id, const char* text) {
        window.GetDlgItem(id)->SetWindowText(text);
    }
    // Chooses a list entry as the user does: the list tells the window.
    static void Choose(CComboBox& list, int position) {
        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal
        // is raised by hand after the index is set.
        list.GetComboWidget()->setCurrentIndex(position);
        list.GetComboWidget()->activated(position);
    }

    // A fixture member, so it outlives the dialogs that the test bodies build on it.
    CRuleCatalogue catalogue;
};

TEST_F(MappingDlgTest, EachTypeShowsItsOwnInput) {
    struct Case {
        int rule;
        bool colour;
        bool text;
    };
    // One position serves both lists, as rules and actions have their types in the same order: 0
    // shows the colour inputs, 1 the text input, 2 neither.
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.rule);
        MappingRecord mapping;
        mapping.Name = "m";
        CMappingDlg dialog(catalogue, mapping, Site());
        Run(dialog, [&](CMappingDlg& w) {
            Choose(w.m_ruleList, c.rule);
            Choose(w.m_foundActionList, c.rule);
            for (int id : {IDC_MAPPING_RULE_COLOUR, IDC_MAPPING_RULE_NUMBER, IDC_MAPPING_RULE_HIGHLIGHT,
                           IDC_MAPPING_FOUND_COLOUR, IDC_MAPPING_FOUND_NUMBER, IDC_MAPPING_FOUND_HIGHLIGHT})
                EXPECT_EQ(Shown(w, id), c.colour) << id;
            EXPECT_EQ(Shown(w, IDC_MAPPING_RULE_TEXT), c.text);
            EXPECT_EQ(Shown(w, IDC_MAPPING_FOUND_TEXT), c.text);
            vqtest::Click(w, IDCANCEL);
        });
    }
}

TEST_F(MappingDlgTest, TheDeliveryCheckShowsTheNotDeliveredGroupAndItsOptions) {
    MappingRecord mapping;
    mapping.Name = "m";
    // Position 1 is the text action, so with the check on the text input must appear while the
    // colour input stays hidden.
    mapping.NotDeliveredAction = 1;
    CMappingDlg dialog(catalogue, mapping, Site());
    Run(dialog, [&](CMappingDlg& w) {
        // Off, on, off covers both directions of the change. The click is made just when the box
        // differs from the wanted state, so the starting state does not matter.
        for (bool on : {false, true, false}) {
            SCOPED_TRACE(on);
            if ((w.IsDlgButtonChecked(IDC_MAPPING_DELIVERY_CHECK) != 0) != on)
                vqtest::Click(w, IDC_MAPPING_DELIVERY_CHECK);
            EXPECT_EQ(Shown(w, IDC_MAPPING_NOT_DELIVERED_GROUP), on);
            EXPECT_EQ(Shown(w, IDC_MAPPING_NOT_DELIVERED_ACTION), on);
            EXPECT_EQ(Shown(w, IDC_MAPPING_NOT_DELIVERED_TEXT), on);
            EXPECT_FALSE(Shown(w, IDC_MAPPING_NOT_DELIVERED_COLOUR));
            EXPECT_EQ(Enabled(w, IDC_MAPPING_MEMO), on);
            EXPECT_EQ(Enabled(w, IDC_MAPPING_STORE_DELIVERY), on);
            // The box must not lock itself along with its options, or it could not be ticked
            // again.
            EXPECT_TRUE(Enabled(w, IDC_MAPPING_DELIVERY_CHECK));
            EXPECT_EQ(Text(w, IDC_MAPPING_FOUND_GROUP),
                      on ? "If an order has been found and delivered:" : "If an order has been found:");
        }
        vqtest::Click(w, IDCANCEL);
    });
}

TEST_F(MappingDlgTest, OkStoresTheValueEachTypeTakes) {
    MappingRecord mapping;
    mapping.Name = "Late";
    mapping.TestType = 0;
    mapping.TestValue = "4294967295"; // highest bit set: shown negative, stored unsigned
    mapping.DeliveredAction = 1;
    mapping.DeliveredValue = "old text";
    mapping.NotDeliveredAction = 1;
    mapping.NotDeliveredValue = "waiting";
    mapping.DeliveryCheck = false;
    CMappingDlg dialog(catalogue, mapping, Site());
    // Set up before the window runs, so that the message for the empty name is recorded here.
    vqtest::ScriptedMessageBoxes answers;
    const INT_PTR result = Run(dialog, [&](CMappingDlg& w) {
        // 4294967295 is 2^32 - 1; read as a signed 32-bit number it is 4294967295 - 4294967296 =
        // -1.
        EXPECT_EQ(Text(w, IDC_MAPPING_RULE_NUMBER), "-1");
        EXPECT_EQ(Text(w, IDC_MAPPING_FOUND_TEXT), "old text");
        // Text typed for a text action stays while a colour action is chosen, and is not stored then.
        SetText(w, IDC_MAPPING_FOUND_TEXT, "typed");
        Choose(w.m_foundActionList, 0);
        EXPECT_FALSE(Shown(w, IDC_MAPPING_FOUND_TEXT));
        Choose(w.m_foundActionList, 1);
        EXPECT_EQ(Text(w, IDC_MAPPING_FOUND_TEXT), "typed");
        // The last choice takes no value while "typed" is still in the hidden input, so OK has to
        // go by the action's type and not by what the input holds.
        Choose(w.m_foundActionList, 2);
        // An empty name is refused and the window stays as it was.
        SetText(w, IDC_MAPPING_NAME, "");
        vqtest::Click(w, IDOK);
        // The modal loop still runs after the refused OK.
        EXPECT_TRUE(w.ContinueModal());
        EXPECT_EQ(Text(w, IDC_MAPPING_FOUND_TEXT), "typed");
        // One space counts as a name: the check is for an empty text, and the space is stored
        // untrimmed.
        SetText(w, IDC_MAPPING_NAME, " ");
        vqtest::Click(w, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // One message for two clicks on OK, so the second was accepted without a question.
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].text, CMappingDlg::kNameMissingMessage);
    const MappingRecord& out = dialog.m_mapping;
    EXPECT_EQ(out.Name, " ");
    EXPECT_EQ(out.TestType, 0);
    EXPECT_EQ(out.TestValue, "4294967295");
    EXPECT_EQ(out.DeliveredAction, 2);
    EXPECT_EQ(out.DeliveredValue, "") << "an action without a value stores none";
    EXPECT_EQ(out.NotDeliveredAction, 1) << "kept with the delivery check off";
    EXPECT_EQ(out.NotDeliveredValue, "waiting");
    EXPECT_FALSE(out.DeliveryCheck);
}

TEST_F(MappingDlgTest, AColourValueIsNotCarriedIntoATextAction) {
    MappingRecord mapping;
    mapping.Name = "Colour";
    mapping.DeliveredAction = 0;
    mapping.DeliveredValue = "4227072";
    mapping.NotDeliveredAction = 0;
    mapping.NotDeliveredValue = "65535";
    mapping.DeliveryCheck = true;
    CMappingDlg dialog(catalogue, mapping, Site());
    Run(dialog, [&](CMappingDlg& w) {
        // Both lists go from colour to text. The stored 4227072 and 65535 are colour numbers and
        // must not turn up as the text to write.
        Choose(w.m_foundActionList, 1);
        Choose(w.m_notDeliveredActionList, 1);
        EXPECT_EQ(Text(w, IDC_MAPPING_FOUND_TEXT), "");
        EXPECT_EQ(Text(w, IDC_MAPPING_NOT_DELIVERED_TEXT), "");
        vqtest::Click(w, IDCANCEL);
    });
}

TEST_F(MappingDlgTest, PositionsTheCatalogueLacksAreKept) {
    MappingRecord mapping;
    mapping.Name = "From an old file";
    // The catalogue has positions 0 to 2. 40 lies far beyond them, -2 below them and 3 just past
    // the last.
    mapping.TestType = 40;
    mapping.TestValue = "x";
    mapping.DeliveredAction = -2;
    mapping.NotDeliveredAction = 3;
    mapping.NotDeliveredValue = "y";
    CMappingDlg dialog(catalogue, mapping, Site());
    EXPECT_EQ(Run(dialog,
                  [](CMappingDlg& w) {
                      EXPECT_EQ(w.m_ruleList.GetCurSel(), -1);
                      vqtest::Click(w, IDOK);
                  }),
              IDOK);
    // The whole record is compared, so OK with nothing selected must keep the odd positions and
    // also the values "x" and "y" that go with them.
    EXPECT_EQ(dialog.m_mapping, mapping);
}

TEST_F(MappingDlgTest, AHighlightColourFillsOnlyItsOwnGroup) {
    Exec("DELETE FROM TColour");
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (1, 0, 'None')");
    Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (2, 65535, 'Yellow')");
    MappingRecord mapping;
    mapping.Name = "Yellow orders";
    mapping.TestValue = "255";
    mapping.DeliveredAction = 0;
    mapping.DeliveredValue = "4227072";
    CMappingDlg dialog(catalogue, mapping, Site());
    // Shared by both callbacks: the window's callback sets it between its two clicks, and the
    // picker's callback reads it to decide whether to pick.
    bool cancel = false;
    Run(
        dialog,
        [&](CMappingDlg& w) {
            vqtest::Click(w, IDC_MAPPING_FOUND_HIGHLIGHT);
            EXPECT_EQ(Text(w, IDC_MAPPING_FOUND_NUMBER), "65535");
            EXPECT_EQ(Text(w, IDC_MAPPING_RULE_NUMBER), "255");
            // A picker closed without a pick leaves the colour as it was.
            cancel = true;
            vqtest::Click(w, IDC_MAPPING_RULE_HIGHLIGHT);
            EXPECT_EQ(Text(w, IDC_MAPPING_RULE_NUMBER), "255");
            vqtest::Click(w, IDOK);
        },
        [&](CWnd& window) {
            // The cast to a reference throws if some other window opens, so the picker's members
            // are not touched on a wrong type.
            auto& picker = dynamic_cast<CSelectHighlightColourDlg&>(window);
            // The first row has to be Yellow for the 65535 expected above, although None has the
            // lower sequence number in the table.
            if (!cancel)
                picker.m_colourList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            vqtest::Click(picker, IDOK);
        });
    // The rule's 255 has come through both a pick for the other group and a picker left without a
    // pick.
    EXPECT_EQ(dialog.m_mapping.TestValue, "255");
    EXPECT_EQ(dialog.m_mapping.DeliveredValue, "65535");
}

} // namespace
