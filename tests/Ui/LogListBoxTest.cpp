#include "Common/Ui/LogListBox.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"
#include "support/UiTestSupport.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <time.h>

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

// The widget shows the box's lines, the selected one current, once the window thread has run.
void ExpectRowsFollowLines(const QListWidget& widget, const CLogListBox& box, int selected) {
    ASSERT_EQ(widget.count(), box.GetCount());
    for (int row = 0; row < widget.count(); ++row)
        ASSERT_EQ(widget.item(row)->text().toStdString(), box.GetText(row).GetString()) << row;
    EXPECT_EQ(widget.currentRow(), selected);
    EXPECT_EQ(widget.selectedItems().size(), selected >= 0 ? 1 : 0);
}

bool CaughtUp(const QListWidget& widget, const CLogListBox& box, int selected) {
    return widget.count() == box.GetCount() && widget.currentRow() == selected &&
           (box.GetCount() == 0 || widget.item(widget.count() - 1)->text().toUtf8() ==
                                       QByteArray(box.GetText(box.GetCount() - 1).GetString()));
}

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST_F(LogListBoxTest, TheRunLogFillsARealListBox) {
    QListWidget widget;
    widget.show();
    CLogListBox box(&widget);
    CLogFile::ScopedListBox toBox(g_Log, &box);
    g_Log.AddLine("first line of the run");
    ASSERT_EQ(box.GetCount(), 1);
    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return CaughtUp(widget, box, 0); }))
        << "the newest line is shown and selected";
    QString shown = widget.item(0)->text();
    EXPECT_TRUE(shown.startsWith("   ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(" first line of the run"));
    EXPECT_EQ(box.GetText(0), shown.toUtf8().constData());

    int width = QFontMetrics(widget.font()).horizontalAdvance(shown);
    EXPECT_GT(width, 0);
    EXPECT_EQ(box.GetTextWidth(box.GetText(0)), width);
    EXPECT_EQ(box.GetHorizontalExtent(), width * 3 / 2);
    g_Log.AddLine("short");
    EXPECT_EQ(box.GetHorizontalExtent(), width * 3 / 2) << "the extent only grows";

    for (int i = 0; i < CLogFile::kListLimit + 10; ++i)
        g_Log.AddLine(CString("line ") + CString(std::to_string(i)));
    EXPECT_EQ(box.GetCount(), CLogFile::kListLimit);
    EXPECT_TRUE(box.GetText(0).Right(8) == " line 10");
    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return CaughtUp(widget, box, CLogFile::kListLimit - 1); }));
    ExpectRowsFollowLines(widget, box, CLogFile::kListLimit - 1);
    EXPECT_EQ(g_Log.GetListLine(CLogFile::kListLimit - 1), box.GetText(CLogFile::kListLimit - 1));

    g_Log.ClearList();
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_TRUE(vqtest::ProcessEventsUntil([&] { return widget.count() == 0; }));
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
    EXPECT_EQ(widget.layouts, layoutsBefore) << "no line laid out the rows";
    EXPECT_EQ(box.GetCount(), kLimit);

    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return CaughtUp(widget, box, kLimit - 1); }));
    vqtest::ProcessEventsFor(CLogListBox::kFollowMs + 50);
    EXPECT_LE(widget.layouts - layoutsBefore, 3) << "one layout for the whole batch, give or take a paint";
    EXPECT_TRUE(widget.item(0)->text().endsWith(" line " + QString::number(2 * kLimit)));
    ExpectRowsFollowLines(widget, box, kLimit - 1);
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

// A widget that is not on screen is not fed at all; shown, it holds the box's lines with the
// selected one current, however the lines changed while it was hidden or shown.
TEST_F(LogListBoxTest, TheRowsFollowTheLinesThroughShowingHidingAndDrops) {
    constexpr int kLimit = 50;
    CountingList widget;
    widget.resize(300, 150);
    CLogListBox box(&widget);
    int added = 0;
    auto add = [&](int lines) {
        for (int i = 0; i < lines; ++i, ++added)
            box.AddLogLine(CString("line ") + CString(std::to_string(added)), kLimit);
    };
    auto caughtUp = [&](int selected) {
        return vqtest::ProcessEventsUntil([&] { return CaughtUp(widget, box, selected); });
    };

    add(3 * kLimit);
    vqtest::ProcessEventsFor(CLogListBox::kFollowMs + 50);
    EXPECT_EQ(widget.count(), 0) << "a hidden widget takes no rows";
    EXPECT_EQ(widget.layouts, 0);

    widget.show();
    // Filled as it shows, before it is painted.
    ExpectRowsFollowLines(widget, box, kLimit - 1);
    EXPECT_EQ(box.GetText(0), "line 100");

    add(30);
    ASSERT_TRUE(caughtUp(kLimit - 1));
    ExpectRowsFollowLines(widget, box, kLimit - 1);
    EXPECT_EQ(box.GetText(0), "line 130");

    // A line from the middle, and a selection that is not the newest.
    box.DeleteString(10);
    box.SetCurSel(5);
    ASSERT_TRUE(caughtUp(5));
    ExpectRowsFollowLines(widget, box, 5);
    // The selected line dropped from the top: nothing is selected.
    for (int i = 0; i < 6; ++i)
        box.DeleteString(0);
    ASSERT_TRUE(caughtUp(-1));
    ExpectRowsFollowLines(widget, box, -1);

    widget.hide();
    vqtest::ProcessPendingEvents();
    const int rowsHidden = widget.count();
    const int layoutsHidden = widget.layouts;
    add(2 * kLimit);
    vqtest::ProcessEventsFor(CLogListBox::kFollowMs + 50);
    EXPECT_EQ(widget.count(), rowsHidden) << "hidden again, the widget is left alone";
    EXPECT_EQ(widget.layouts, layoutsHidden);
    widget.show();
    ExpectRowsFollowLines(widget, box, kLimit - 1);

    box.ResetContent();
    ASSERT_TRUE(caughtUp(-1));
    EXPECT_EQ(widget.count(), 0);
    add(3);
    ASSERT_TRUE(caughtUp(2));
    ExpectRowsFollowLines(widget, box, 2);

    // Rows changed behind the box's back are put right with the next line.
    widget.clear();
    widget.addItem("not a line of the log");
    add(1);
    ASSERT_TRUE(caughtUp(3));
    ExpectRowsFollowLines(widget, box, 3);
}

// Adding a line, dropping the oldest and selecting the newest cost the same with 30,000 rows as
// with 100, hidden or shown: nothing is laid out per line. A shown list measures each line it
// shows, once: the short list shows only the last of them, so the long one may add that measuring.
TEST_F(LogListBoxTest, ALineCostsAboutTheSameAtThirtyThousandRowsAsAtAHundred) {
    constexpr int kSmallList = 100;
    constexpr int kLongList = 30000;
    constexpr int kMeasuredLines = 20000;
    // Processor time, not wall time: other programs on the machine do not count.
    constexpr double kAllowedFactor = 3;
    struct Case {
        const char* what;
        bool shown;
    };
    const Case cases[] = {{"hidden", false}, {"shown", true}};
    double measuring = 0;
    {
        QListWidget widget;
        const QFontMetrics metrics(widget.font());
        const double start = ProcessorSeconds();
        int total = 0;
        for (int i = 0; i < kMeasuredLines; ++i)
            total += metrics.horizontalAdvance(QString("line ") + QString::number(i));
        measuring = ProcessorSeconds() - start;
        EXPECT_GT(total, 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double seconds[2] = {0, 0};
        for (const int rows : {kSmallList, kLongList}) {
            QListWidget widget;
            widget.resize(300, 150);
            if (c.shown)
                widget.show();
            CLogListBox box(&widget);
            const CString text = "   12:00:00      Order 1234 coloured Yellow and noted";
            for (int i = 0; i < rows; ++i)
                box.AddLogLine(text, rows);
            if (c.shown) {
                ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return CaughtUp(widget, box, rows - 1); }));
            }
            vqtest::ProcessPendingEvents();

            const double start = ProcessorSeconds();
            for (int i = 0; i < kMeasuredLines; ++i) {
                box.AddLogLine(CString("line ") + CString(std::to_string(i)), rows);
                // The window thread runs its events now and then, as it does between a run's lines.
                if (i % 25 == 24)
                    vqtest::ProcessPendingEvents();
            }
            // Waited for without using the processor, then the last catch-up is counted too.
            std::this_thread::sleep_for(std::chrono::milliseconds(CLogListBox::kFollowMs + 20));
            vqtest::ProcessPendingEvents();
            seconds[rows == kLongList ? 1 : 0] = ProcessorSeconds() - start;

            EXPECT_EQ(box.GetCount(), rows);
            if (c.shown) {
                EXPECT_TRUE(CaughtUp(widget, box, rows - 1)) << rows;
            } else {
                EXPECT_EQ(widget.count(), 0);
            }
        }
        const double allowed = (seconds[0] + (c.shown ? measuring : 0)) * kAllowedFactor;
        EXPECT_LE(seconds[1], allowed)
            << "at " << kSmallList << " rows " << seconds[0] << " s, at " << kLongList << " rows "
            << seconds[1] << " s, measuring the lines " << measuring << " s";
    }
}

TEST_F(LogListBoxTest, LinesFromAWorkerThreadReachTheWidgetThroughTheEventLoop) {
    QListWidget widget;
    widget.show();
    CLogListBox box(&widget);
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            box.AddString(CString("worker ") + CString(std::to_string(i)));
        box.DeleteString(0);
        box.SetCurSel(18);
    });
    worker.join();
    EXPECT_EQ(box.GetCount(), 19) << "the log sees its lines at once";
    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return CaughtUp(widget, box, 18); }));
    EXPECT_EQ(widget.item(0)->text(), "worker 1");
    EXPECT_EQ(widget.item(18)->text(), "worker 19");
}

// A run that nobody sees measures none of its lines; once the list shows, the extent reaches half
// as much again as the widest line it holds, the newest selected.
TEST_F(LogListBoxTest, AHiddenListMeasuresNothingAndShownTakesItsExtentFromTheLinesItHolds) {
    QListWidget widget;
    widget.resize(300, 150);
    CLogListBox box(&widget);
    vqtest::ProcessPendingEvents();
    const CString widest = CString("   12:00:00 ") + CString('W', 80);
    EXPECT_FALSE(box.AddLogLine(CString('M', 200), 3)) << "no drop below the limit";
    for (const CString& line : {widest, CString("short"), CString("shorter")})
        box.AddLogLine(line, 3);
    EXPECT_EQ(box.GetCount(), 3);
    EXPECT_EQ(box.GetText(0), widest) << "the oldest went past the limit";
    EXPECT_EQ(box.GetHorizontalExtent(), 0) << "nothing measured while hidden";

    widget.show();
    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return CaughtUp(widget, box, 2); }));
    const int width = QFontMetrics(widget.font()).horizontalAdvance(QString::fromUtf8(widest.GetString()));
    EXPECT_EQ(box.GetHorizontalExtent(), width * 3 / 2);
    EXPECT_EQ(widget.property("vqHorizontalExtent").toInt(), width * 3 / 2);
    box.AddLogLine("tiny", 3);
    ASSERT_TRUE(vqtest::ProcessEventsUntil([&] { return CaughtUp(widget, box, 2); }));
    EXPECT_EQ(box.GetHorizontalExtent(), width * 3 / 2) << "the extent only grows";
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
    dialog.ShowWindow(SW_SHOW);
    EXPECT_TRUE(vqtest::ProcessEventsUntil([&] { return list.GetCount() == 1; }));
    EXPECT_EQ(list.GetText(0), "kept");
    EXPECT_GT(box.GetTextWidth("kept"), 0);
}

} // namespace
