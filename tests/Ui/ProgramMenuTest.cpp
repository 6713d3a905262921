/*
 * Drives the program menu and its command handling without a real user. A track hook answers the
 * popup with a chosen id, scripted message boxes catch the About box, and a modal hook catches the
 * window for managing messages. The fixture's helper pops the menu up and returns its items as
 * text, and the tests then compare how many boxes and windows were opened.
 */
#include "Common/Ui/ProgramMenu.h"
#include "Common/Ui/ManageMessagesDlg.h"
#include "Platform/Ui/Menu.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The item texts in the tests show these ids in decimal: 0xA0 is 160 and 0x10 is 16.
constexpr UINT kPmManage = 0xA0;
constexpr UINT kPmAbout = 0x10;

const ProgramMenu kPmMenu{kPmManage, kPmAbout, "&About Tester...", "About Tester", "Tester for the tests"};

class ProgramMenuTest : public vqtest::UiTest {
protected:
    // The boxes are answered only once the window services are in.
    void SetUp() override {
        UiTest::SetUp();
        scripted.emplace();
    }
    void TearDown() override {
        // The hook set by Choose refers to locals of that call, so it must not outlive the test.
        CMenu::SetTrackHook(nullptr);
        scripted.reset();
        UiTest::TearDown();
    }
    const std::vector<vqtest::ShownMessageBox>& Boxes() const { return scripted->Shown(); }

    // Pops the menu up, answers it with `choose` and notes its items: "id text", "-" a separator.
    std::vector<std::string> Choose(UINT choose) {
        std::vector<std::string> items;
        // What the hook returns counts as the chosen command; 0 stands for a menu closed without a
        // choice.
        CMenu::SetTrackHook([&](const CMenu& popup) {
            for (int at = 0; at < popup.GetMenuItemCount(); ++at) {
                const UINT id = popup.GetMenuItemID(at);
                CString text;
                popup.GetMenuString(at, text, MF_BYPOSITION);
                // A separator reports id 0, which is how it is told from a command.
                items.push_back(id == 0 ? "-" : std::to_string(id) + " " + text.GetString());
            }
            return choose;
        });
        ShowProgramMenu(owner, kPmMenu, 10, 20);
        return items;
    }

    CWnd owner;
    std::optional<vqtest::ScriptedMessageBoxes> scripted;
};

TEST_F(ProgramMenuTest, ShowsManageASeparatorAndAboutAndDoesWhatIsChosen) {
    struct Row {
        UINT choose;
        size_t aboutBoxes;
        int manageWindows;
    };
    for (const Row& row : {Row{0, 0, 0}, Row{kPmAbout, 1, 0}, Row{kPmManage, 0, 1}}) {
        // Boxes add up over the rows, so a row is judged by the difference: the last one starts
        // and ends with one box, which gives 0.
        const size_t boxesBefore = Boxes().size();
        int manageWindows = 0;
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_NE(dynamic_cast<CManageMessagesDlg*>(&window), nullptr);
            ++manageWindows;
            window.EndModalLoop(IDCANCEL);
        });
        EXPECT_EQ(Choose(row.choose),
                  (std::vector<std::string>{"160 &Manage assistant messages...", "-", "16 &About Tester..."}))
            << row.choose;
        CWnd::SetModalHook(nullptr);
        EXPECT_EQ(Boxes().size() - boxesBefore, row.aboutBoxes) << row.choose;
        EXPECT_EQ(manageWindows, row.manageWindows) << row.choose;
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "About Tester");
    EXPECT_THAT(std::string(Boxes()[0].text), testing::MatchesRegex("Tester for the tests\nVersion [0-9]+\\.[0-9]+\\.[0-9]+"));
    EXPECT_EQ(Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
}

// The About button sends the About command; ids of other commands are left to the window.
TEST_F(ProgramMenuTest, ACommandOfAnotherIdDoesNothing) {
    bool opened = false;
    CWnd::SetModalHook([&](CWnd& window) {
        opened = true;
        window.EndModalLoop(IDCANCEL);
    });
    // 17 is neither of the menu's two ids, so neither the window nor the box may open.
    RunProgramMenuCommand(owner, kPmMenu, kPmAbout + 1);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(Boxes().empty());
    RunProgramMenuCommand(owner, kPmMenu, kPmAbout);
    EXPECT_EQ(Boxes().size(), 1u);
}

} // namespace
