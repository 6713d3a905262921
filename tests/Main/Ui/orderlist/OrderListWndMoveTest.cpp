// The order-list window's move of orders to another site: the move command over all or the ticked
// rows, the automatic move's window, and the automatic move that a list refill runs by the orders'
// age, its day count and its question.
#include "OrderListWindowSite.h"

#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Main/import/NativeOrderCopy.h"
#include "Main/orders/OrderListCriteria.h"
#include "Main/orders/OrderServices.h"

#include <QComboBox>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// Orders checked out before this day of the seeded site (the clock stands at 2026/03/14).
std::vector<long> SeededBefore(const std::string& day) {
    // The dates compare as text, which gives calendar order because year, month and day stand in
    // that order at fixed width. The day itself is excluded. No text is less than an empty one, so
    // an empty day gives no orders, and the cases where nothing moves rely on that.
    return vqtest::SeededOrdersWhere(
        [&](const vqtest::OrderListSiteOrder& o) { return o.sCheckoutDate < day; });
}

// Writes the numbers as SeededIn reads them back from a site, with one space between: {3, 5} gives
// "3 5" and an empty list gives "". SeededIn sorts its numbers, so the list passed in must be
// ascending for the two texts to match.
std::string JoinedOrderNumbers(const std::vector<long>& orders) {
    std::string text;
    for (long order : orders)
        text += (text.empty() ? "" : " ") + std::to_string(order);
    return text;
}

// Adds a second site, "Archive", as the target of the moves and holds a separate session on it, so
// a test can prepare the target and look into it without going through the window. The plain tests
// and the parameterised ones share it through the two classes derived from it.
class OrderListWndMoveSite : public vqtest::OrderListWindowSite {
protected:
    void SetUp() override {
        OrderListWindowSite::SetUp();
        AddSite("Archive");
        archive.emplace(MakeSiteSession("Archive"));
        ASSERT_TRUE(archive->IsOpen());
        // The service is read before InstallOrderCopy sets up the copier, so that TearDown can put
        // back what was there and later tests do not inherit this one.
        previousCopier = GetOrderCopyService();
        InstallOrderCopy();
    }
    void TearDown() override {
        // The session on the target is closed first, before the base fixture takes down what it
        // set up.
        archive.reset();
        SetOrderCopyService(previousCopier);
        OrderListWindowSite::TearDown();
    }

    // The order numbers (their seeded number is in the sales number) a site holds, in order.
    static std::string SeededIn(CDBAccess& db) {
        // The sales number identifies an order here even where its nOrderSeq differs: the row
        // inserted with nOrderSeq 77 and 'S-009' reads as 9. substr drops the "S-", and the cast
        // removes the zeros and makes the sort numeric, so 9 comes before 10. Without rows
        // group_concat yields NULL, which the tests expect to see as empty text.
        return QueryValueText(
                   db, "SELECT group_concat(n, ' ') FROM (SELECT CAST(substr(sSalesNum, 3) AS INTEGER) "
                       "AS n FROM TOrder ORDER BY n)")
            .GetString();
    }
    // Gives the time of My Shop's last automatic check. A missing value reads as "", the same as
    // one that was emptied, and both mean that no check has been made.
    CString CheckStamp() {
        return CRegistryKey().ReadString(RegKeyOrderProcessing, "\\My Shop", "CheckLastAutoArchiveDate", "");
    }

    // Optional because the session can be opened only once SetUp has added the site, and so that
    // TearDown can close it at a chosen moment.
    std::optional<CDBAccess> archive;
    COrderCopyService* previousCopier = nullptr;
};

class OrderListWndMoveTest : public OrderListWndMoveSite {};

TEST_F(OrderListWndMoveTest, MoveCommandMovesAllOrTheTickedRowsAndKeepsItsAnswers) {
    // The cases build on each other and must stay in this order. The first takes orders 3 and 5
    // out of the fifty, so the second is asked about 48. Both questions count order 9, which then
    // stays behind. Of the moved list only the size is used, for the closing message.
    const struct {
        const char* name;
        bool tickedOnly;
        const char* question;
        std::vector<long> moved;
    } cases[] = {
        {"ticked rows", true, "Are you sure that you want to move 3 orders?", {3, 5}},
        {"all rows", false, "Are you sure that you want to move 48 orders?",
         vqtest::SeededOrdersWhere([](const vqtest::OrderListSiteOrder& o) {
             // Orders 3 and 5 went in the first case and 9 is refused again, so 50 - 3 = 47 orders
             // move although the question says 48.
             return o.nOrderSeq != 3 && o.nOrderSeq != 5 && o.nOrderSeq != 9;
         })},
    };
    // Order 9 is ticked too, but the archive has it already: without overwrite it stays.
    ASSERT_TRUE(
        archive->Execute("INSERT INTO TOrder (nOrderSeq, sSalesNum, nState) VALUES (77, 'S-009', 0)"));
    OpenWindowOnOrdersView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int row = 0; row < window->GetRowCount(); ++row) {
            const long order = window->GetRowData(row)->m_nOrderSeq;
            window->SetRowTicked(row, order == 3 || order == 5 || order == 9);
        }
        // The answers are queued before the command runs, in the order the boxes appear: yes to
        // the question, then OK to the closing message.
        boxes.Answer(IDYES);
        boxes.Answer(IDOK);
        const size_t shownBefore = boxes.Shown().size();
        // The hook works the move window while it is open, so it has to be in place before the
        // posted command is processed. It is taken away again afterwards so that no later window
        // is driven by it.
        CWnd::SetModalHook([&](CWnd& dialog) {
            auto* sites = static_cast<QComboBox*>(dialog.GetDlgItem(IDC_MOVE_SITES)->GetWidget());
            EXPECT_EQ(sites->count(), 1) << "every site but the current one";
            EXPECT_EQ(sites->currentText().toStdString(), "Archive");
            vqtest::Click(dialog, c.tickedOnly ? IDC_MOVE_TICKED : IDC_MOVE_ALL);
            vqtest::Click(dialog, IDOK);
        });
        // Posting only queues the command; the move window, the question and the move itself run
        // inside ProcessPendingEvents.
        window->PostCommand(IDC_ORDERS_MOVE);
        vqtest::ProcessPendingEvents();
        CWnd::SetModalHook(nullptr);
        // This must stop the test on a mismatch, because the lines below index the two new boxes.
        ASSERT_EQ(boxes.Shown().size(), shownBefore + 2);
        EXPECT_EQ(boxes.Shown()[shownBefore].text, c.question);
        CString said;
        said.Format("%ld orders moved from My Shop to Archive. 1 order already in Archive stayed in My Shop",
                    static_cast<long>(c.moved.size()));
        EXPECT_EQ(boxes.Shown()[shownBefore + 1].text, said.GetString());
        const COrderMoveSettings& kept = orders->GetMoveSettings();
        // The flag is true after a move of the ticked rows and false after a move of all rows,
        // whatever its name suggests.
        EXPECT_EQ(kept.bMoveAllOrdersSelection, c.tickedOnly);
        EXPECT_FALSE(kept.bMoveOverwriteOrders);
        EXPECT_EQ(kept.sMoveAllOrdersTo.GetString(), std::string("Archive"));
    }
    // Everything but order 9 went; the list shows what is left.
    EXPECT_EQ(SeededIn(Db()), "9");
    EXPECT_EQ(OrderRowCount(), 1);
    // 2 orders from the first case, 47 from the second and the order 9 that was there beforehand
    // make 50.
    EXPECT_EQ(QueryValueText(*archive, "SELECT count(*) FROM TOrder").GetString(), std::string("50"));
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(window->GetRowCount(), 1);
}

// A target site not opened since an earlier build is at an older level: the move brings it to the
// current one first, so that the copy can record itself there.
TEST_F(OrderListWndMoveTest, MoveBringsAnOlderTargetToTheCurrentLevelFirst) {
    // Dropping the table and setting back the version number together make the target look like a
    // site of an older level.
    ASSERT_TRUE(archive->Execute("DROP TABLE TMovedOrders"));
    ASSERT_TRUE(archive->Execute("UPDATE ZV_PROD_VER SET ZVVersion = 26 WHERE ZVProduct = 'FNKD'"));
    OpenWindowOnOrdersView();
    for (int row = 0; row < window->GetRowCount(); ++row)
        window->SetRowTicked(row, window->GetRowData(row)->m_nOrderSeq == 3);
    boxes.Answer(IDYES);
    boxes.Answer(IDOK);
    const size_t shownBefore = boxes.Shown().size();
    CWnd::SetModalHook([&](CWnd& dialog) {
        vqtest::Click(dialog, IDC_MOVE_TICKED);
        vqtest::Click(dialog, IDOK);
    });
    window->PostCommand(IDC_ORDERS_MOVE);
    vqtest::ProcessPendingEvents();
    CWnd::SetModalHook(nullptr);
    ASSERT_EQ(boxes.Shown().size(), shownBefore + 2);
    EXPECT_EQ(boxes.Shown()[shownBefore + 1].text, "1 order moved from My Shop to Archive");
    EXPECT_EQ(SeededIn(*archive), "3");
    EXPECT_EQ(
        QueryValueText(*archive, "SELECT ZVVersion FROM ZV_PROD_VER WHERE ZVProduct = 'FNKD'").GetString(),
        std::to_string(kOrderDatabaseLevel));
    // The table dropped above can be queried again, and it holds no row once the move is over.
    EXPECT_EQ(QueryValueText(*archive, "SELECT count(*) FROM TMovedOrders").GetString(), std::string("0"));
}

TEST_F(OrderListWndMoveTest, AutomaticMoveWindowStoresTheSiteSettingsAndAsksForACheckAtOnce) {
    // A check made the day before the test's clock. Without a stamp here, finding it empty after
    // the window closes would prove nothing.
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\My Shop", "CheckLastAutoArchiveDate",
                               "[2026][3][13][9][0][0]");
    COrderBackupSettings settings = orders->GetBackupSettings();
    settings.sAutoArchiveTo = "Archive";
    // The age and the switch start with values other than those chosen in the window, so the
    // registry checks below can pass only if OK stored the new ones.
    settings.nAutoArchiveDate = 40;
    settings.bAutoArchiveOn = false;
    orders->SetBackupSettings(settings);
    OpenWindowOnOrdersView();
    CWnd::SetModalHook([&](CWnd& dialog) {
        vqtest::Click(dialog, IDC_AUTOMOVE_ON);
        vqtest::Click(dialog, IDC_AUTOMOVE_AGE2);
        vqtest::Click(dialog, IDC_AUTOMOVE_NO_ASK);
        dialog.SetDlgItemText(IDC_AUTOMOVE_DAYS, "14");
        vqtest::Click(dialog, IDOK);
    });
    window->PostCommand(ID_ORDERS_AUTO_MOVE);
    vqtest::ProcessPendingEvents();
    CWnd::SetModalHook(nullptr);
    CRegistryKey registry;
    EXPECT_EQ(registry.ReadString(RegKeyOrderProcessing, "\\My Shop", "AutoArchiveTo", "").GetString(),
              std::string("Archive"));
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\My Shop", "AutoArchiveDate", 0), 34);
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\My Shop", "AutoArchiveOn", 0), 1);
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\My Shop", "AutoArchiveNoAsk", 0), 1);
    EXPECT_EQ(registry.ReadLong(RegKeyOrderProcessing, "\\My Shop", "AutoArchiveDaysCheck", 0), 14);
    // OK has emptied yesterday's stamp. Had it stayed, the next check would not be due for 14 days
    // and the refill below would move nothing.
    EXPECT_EQ(CheckStamp(), "");
    EXPECT_TRUE(orders->GetBackupSettings().bAutoArchiveNoAsk);
    EXPECT_EQ(orders->GetBackupSettings().nAutoArchiveDaysCheck, 14);

    // The next refill checks at once and, told not to ask, moves the orders older than 30 days.
    window->PostCommand(ID_ORDERS_REFILL_LIST);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(SeededIn(*archive), JoinedOrderNumbers(SeededBefore("2026/02/12")));
    // Comparing with the current time works to the second because the test's clock stands still.
    EXPECT_EQ(CheckStamp(), FormatTimeStamp(CTime::GetCurrentTime()));
}

TEST_F(OrderListWndMoveTest, ARefillFinishesAMoveThatAStoppedProgramLeftHalfDone) {
    COrderBackupSettings settings = orders->GetBackupSettings();
    // With the automatic move off, orders that leave during the refill can have left only because
    // of the journal.
    settings.bAutoArchiveOn = false;
    orders->SetBackupSettings(settings);
    OpenWindowOnOrdersView();
    // What a program stopped before its copy leaves: the journal of orders 3 and 5 for "Archive".
    const std::string journal = ProgramFolder() + "/websites/My Shop/MoveOrders.journal";
    // The journal is written after the window has opened, so it is the posted refill that finds
    // it. Its second line names the target and its last lists the orders, separated by commas.
    vqtest::WriteWholeFile(journal, "Orders being moved\nArchive\n0\n3,5\n");
    window->PostCommand(ID_ORDERS_REFILL_LIST);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(SeededIn(*archive), "3 5");
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders - 2);
    // A finished leftover move is reported in the info bar, not in a box, so no answer is queued
    // here.
    EXPECT_EQ(window->GetControlText(IDC_ORDERS_INFO_BAR).GetString(),
              std::string("2 orders moved from My Shop to Archive"));
    EXPECT_FALSE(std::filesystem::exists(journal));
}

// A journal naming a site that is gone: the refill tells it once in a box, moves and removes
// nothing, and the next refill is quiet.
TEST_F(OrderListWndMoveTest, ARefillToldOfAJournalWhoseTargetIsGoneLeavesTheOrdersAndTellsItOnce) {
    COrderBackupSettings settings = orders->GetBackupSettings();
    settings.bAutoArchiveOn = false;
    orders->SetBackupSettings(settings);
    OpenWindowOnOrdersView();
    const std::string folder = ProgramFolder() + "/websites/My Shop/";
    vqtest::WriteWholeFile(folder + "MoveOrders.journal", "Orders being moved\nOutlet Two\n0\n3,5\n");
    boxes.Answer(IDOK);
    const size_t shownBefore = boxes.Shown().size();
    window->PostCommand(ID_ORDERS_REFILL_LIST);
    vqtest::ProcessPendingEvents();
    ASSERT_EQ(boxes.Shown().size(), shownBefore + 1);
    // rfind from position 0 finds the text only at the very start, so this checks how the message
    // begins and leaves its remainder open.
    EXPECT_EQ(
        boxes.Shown().back().text.rfind("A move of 2 orders from My Shop to \"Outlet Two\" was cut short", 0),
        0u)
        << boxes.Shown().back().text;
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders);
    EXPECT_EQ(SeededIn(*archive), "");
    EXPECT_FALSE(std::filesystem::exists(folder + "MoveOrders.journal"));
    // The journal is kept under a name that carries the target. The next refill no longer finds it
    // under the old name, which keeps that refill quiet, while the list of orders is not lost.
    EXPECT_TRUE(std::filesystem::exists(folder + "MoveOrders to Outlet Two.journal"));

    window->PostCommand(ID_ORDERS_REFILL_LIST);
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(boxes.Shown().size(), shownBefore + 1);
}

// One row of the automatic move at a list refill.
struct AutoMoveCase {
    const char* name;
    bool on;
    const char* target;
    // The stored code of the age, not a number of days: 34 goes with orders older than 30 days and
    // 32 with those older than 7.
    long ageCode;
    bool dontAsk;
    // The least number of days between two checks; a check exactly this many days old is due
    // again.
    long days;
    // The last check this many days before now; -1 never.
    int lastCheckDaysAgo;
    // Queued in every case, even where no box is expected. "NotAsked" and "AWeek" queue a no and
    // still expect the orders to move, which shows that the answer played no part.
    int answer;
    bool asked;
    // Orders checked out before this day move; empty: none.
    const char* movedBefore;
};

// googletest calls this to show a parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const AutoMoveCase& c, std::ostream* out) {
    *out << c.name;
}

class OrderListWndAutoMoveTest : public OrderListWndMoveSite,
                                 public testing::WithParamInterface<AutoMoveCase> {};

TEST_P(OrderListWndAutoMoveTest, ARefillMovesTheOldOrdersWhenItsCheckIsDue) {
    const AutoMoveCase& c = GetParam();
    // The window opens before the case's settings are stored, so its first filling cannot act on
    // them and only the refill posted below does.
    OpenWindowOnOrdersView();
    COrderBackupSettings settings = orders->GetBackupSettings();
    settings.bAutoArchiveOn = c.on;
    settings.sAutoArchiveTo = c.target;
    settings.nAutoArchiveDate = c.ageCode;
    settings.bAutoArchiveNoAsk = c.dontAsk;
    settings.nAutoArchiveDaysCheck = c.days;
    settings.bAutoArchiveOverWrite = false;
    orders->SetBackupSettings(settings);
    // A negative count stands for no earlier check and gives an empty stamp; otherwise the stamp
    // lies that many whole days before the test's clock.
    const CString before =
        c.lastCheckDaysAgo < 0
            ? CString()
            : FormatTimeStamp(CTime::GetCurrentTime() - CTimeSpan(c.lastCheckDaysAgo, 0, 0, 0));
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\My Shop", "CheckLastAutoArchiveDate", before);
    boxes.Answer(c.answer);
    const size_t shownBefore = boxes.Shown().size();

    window->PostCommand(ID_ORDERS_REFILL_LIST);
    vqtest::ProcessPendingEvents();

    const std::vector<long> old = SeededBefore(c.movedBefore);
    ASSERT_EQ(boxes.Shown().size(), shownBefore + (c.asked ? 1 : 0));
    if (c.asked) {
        CString question;
        // The 30 days and the date are fixed because each case that asks uses code 34: 30 days
        // before 2026/03/14 is 2026/02/12.
        question.Format("%ld orders are older than 30 days. Do you want to move them to Archive?",
                        static_cast<long>(SeededBefore("2026/02/12").size()));
        EXPECT_EQ(boxes.Shown().back().text, question.GetString());
    }
    EXPECT_EQ(SeededIn(*archive), JoinedOrderNumbers(old));
    EXPECT_EQ(OrderRowCount(), vqtest::kOrderListSiteOrders - static_cast<long>(old.size()));
    // The stamp is renewed whenever a check was due, even if the user said no or nothing was old
    // enough, so the question does not return at each refill. With 7 days set, a check 3 days ago
    // leaves the stamp alone and one 8 days ago renews it. Without a target or with the move off
    // it also stays.
    const bool checked = c.on && *c.target && (c.lastCheckDaysAgo < 0 || c.lastCheckDaysAgo >= c.days);
    EXPECT_EQ(CheckStamp(), checked ? FormatTimeStamp(CTime::GetCurrentTime()) : before);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderListWndAutoMoveTest,
    testing::Values(AutoMoveCase{"AskedYes", true, "Archive", 34, false, 7, -1, IDYES, true, "2026/02/12"},
                    AutoMoveCase{"AskedNo", true, "Archive", 34, false, 7, -1, IDNO, true, ""},
                    AutoMoveCase{"NotAsked", true, "Archive", 34, true, 7, -1, IDNO, false, "2026/02/12"},
                    AutoMoveCase{"AWeek", true, "Archive", 32, true, 7, -1, IDNO, false, "2026/03/07"},
                    AutoMoveCase{"NothingThatOld", true, "Archive", 40, false, 7, -1, IDYES, false, ""},
                    AutoMoveCase{"NoTarget", true, "", 34, false, 7, -1, IDYES, false, ""},
                    AutoMoveCase{"Off", false, "Archive", 34, true, 7, -1, IDYES, false, ""},
                    AutoMoveCase{"CheckedTooRecently", true, "Archive", 34, true, 7, 3, IDYES, false, ""},
                    AutoMoveCase{"CheckDueAgain", true, "Archive", 34, false, 7, 8, IDYES, true,
                                 "2026/02/12"}),
    [](const testing::TestParamInfo<AutoMoveCase>& info) { return std::string(info.param.name); });

} // namespace
