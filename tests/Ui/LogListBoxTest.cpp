#include "Common/Ui/LogListBox.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"
#include "support/UiTestSupport.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>

#include <gtest/gtest.h>
#include <thread>

namespace {

class LogListBoxTest : public vqtest::UiTest {};

// A list widget that counts its layouts of all rows (a scroll to a row forces one at once).
class CountingList : public QListWidget {
public:
    void doItemsLayout() override {
        ++layouts;
        QListWidget::doItemsLayout();
    }
    int layouts = 0;
};

TEST_F(LogListBoxTest, TheRunLogFillsARealListBox) {
    QListWidget widget;
    CLogListBox box(&widget);
    CLogFile::ScopedListBox toBox(g_Log, &box);
    g_Log.AddLine("first line of the run");
    ASSERT_EQ(widget.count(), 1);
    QString shown = widget.item(0)->text();
    EXPECT_TRUE(shown.startsWith("   ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(" first line of the run"));
    EXPECT_EQ(box.GetText(0), shown.toUtf8().constData());
    EXPECT_TRUE(vqtest::ProcessEventsUntil([&] { return widget.currentRow() == 0; }))
        << "the newest line is selected";

    int width = QFontMetrics(widget.font()).horizontalAdvance(shown);
    EXPECT_GT(width, 0);
    EXPECT_EQ(box.GetTextWidth(box.GetText(0)), width);
    EXPECT_EQ(box.GetHorizontalExtent(), width * 3 / 2);
    g_Log.AddLine("short");
    EXPECT_EQ(box.GetHorizontalExtent(), width * 3 / 2) << "the extent only grows";

    for (int i = 0; i < CLogFile::kListLimit + 10; ++i)
        g_Log.AddLine(CString("line ") + CString(std::to_string(i)));
    EXPECT_EQ(box.GetCount(), CLogFile::kListLimit);
    EXPECT_EQ(widget.count(), CLogFile::kListLimit);
    EXPECT_TRUE(widget.item(0)->text().endsWith(" line 10"));
    vqtest::ProcessPendingEvents();
    EXPECT_EQ(widget.currentRow(), CLogFile::kListLimit - 1);
    EXPECT_EQ(g_Log.GetListLine(CLogFile::kListLimit - 1), box.GetText(CLogFile::kListLimit - 1));

    g_Log.ClearList();
    EXPECT_EQ(widget.count(), 0);
    EXPECT_EQ(box.GetCount(), 0);
}

// A run's lines cost the same however many the list holds: adding them lays out none of the rows
// already there, the list keeps its limit, and once the window thread runs its events the newest
// line is current and in sight, with the horizontal scroll bar as long as each row measured gives.
TEST_F(LogListBoxTest, ALongRunLaysOutNoRowsPerLineAndShowsTheNewestAfterwards) {
    constexpr int kLimit = 200;
    struct RestoreLimit {
        int previous;
        ~RestoreLimit() { g_Log.SetListLimit(previous); }
    } restore{g_Log.SetListLimit(kLimit)};
    CountingList widget;
    widget.resize(300, 150);
    widget.show();
    CLogListBox box(&widget);
    CLogFile::ScopedListBox toBox(g_Log, &box);
    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return widget.isVisible(); }));
    vqtest::ProcessPendingEvents();

    // The widest line, current, goes over the limit; a narrower one stays and sets the scroll bar.
    g_Log.AddLine(CString('W', 300));
    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return widget.currentRow() == 0; }));
    const int layoutsBefore = widget.layouts;
    for (int i = 0; i < 3 * kLimit; ++i)
        g_Log.AddLine(i == 2 * kLimit + 50 ? CString("long ") + CString('M', 120)
                                           : CString("line ") + CString(std::to_string(i)));
    // The selected line leaving the top may lay the rows out, once.
    EXPECT_LE(widget.layouts - layoutsBefore, 1) << "no line laid out the rows";
    EXPECT_EQ(box.GetCount(), kLimit);
    ASSERT_EQ(widget.count(), kLimit);
    EXPECT_TRUE(widget.item(0)->text().endsWith(" line " + QString::number(2 * kLimit)));

    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return widget.currentRow() == kLimit - 1; }));
    vqtest::ProcessEventsFor(50);
    EXPECT_LE(widget.layouts - layoutsBefore, 3) << "one layout for the whole batch, give or take a paint";
    EXPECT_EQ(widget.selectedItems().size(), 1);
    EXPECT_TRUE(widget.item(kLimit - 1)->isSelected());
    // In sight from top to bottom (a row is as wide as the widest line, wider than the view).
    const QRect newest = widget.visualItemRect(widget.item(kLimit - 1));
    EXPECT_GE(newest.top(), 0);
    EXPECT_LE(newest.bottom(), widget.viewport()->rect().bottom()) << "the newest line is in sight";

    QListWidget measured;
    measured.resize(widget.size());
    for (int row = 0; row < widget.count(); ++row)
        measured.addItem(widget.item(row)->text());
    measured.show();
    measured.scrollToBottom();
    vqtest::ProcessEventsFor(50);
    EXPECT_GT(widget.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(widget.horizontalScrollBar()->maximum(), measured.horizontalScrollBar()->maximum());
    EXPECT_EQ(widget.verticalScrollBar()->maximum(), measured.verticalScrollBar()->maximum());
}

TEST_F(LogListBoxTest, LinesFromAWorkerThreadReachTheWidgetThroughTheEventLoop) {
    QListWidget widget;
    CLogListBox box(&widget);
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            box.AddString(CString("worker ") + CString(std::to_string(i)));
        box.DeleteString(0);
    });
    worker.join();
    EXPECT_EQ(box.GetCount(), 19) << "the log sees its lines at once";
    vqtest::ProcessEventsUntil([&] { return widget.count() == 19; });
    ASSERT_EQ(widget.count(), 19);
    EXPECT_EQ(widget.item(0)->text(), "worker 1");
    EXPECT_EQ(widget.item(18)->text(), "worker 19");
}

TEST_F(LogListBoxTest, AttachingShowsTheLinesKeptBefore) {
    CLogListBox box;
    box.AddString("kept");
    EXPECT_EQ(box.GetTextWidth("kept"), 0) << "no widget, no font";
    CDialog dialog(Template(R"rc(
        502 DIALOGEX 0, 0, 292, 156
        CAPTION "Automation"
        FONT 8, "MS Sans Serif"
        BEGIN
            LISTBOX 1021,4,48,284,80,LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL
        END)rc"));
    ASSERT_TRUE(dialog.Create());
    CListBox list;
    ASSERT_TRUE(list.SubclassDlgItem(1021, &dialog));
    box.Attach(list);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetText(0), "kept");
    EXPECT_GT(box.GetTextWidth("kept"), 0);
}

} // namespace
