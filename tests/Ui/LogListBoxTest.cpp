#include "Common/Ui/LogListBox.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"
#include "support/UiTestSupport.h"

#include <QFontMetrics>
#include <QListWidget>

#include <gtest/gtest.h>
#include <thread>

namespace {

class LogListBoxTest : public vqtest::UiTest {};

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
    EXPECT_EQ(widget.currentRow(), 0) << "the newest line is selected";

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
    EXPECT_EQ(widget.currentRow(), CLogFile::kListLimit - 1);
    EXPECT_EQ(g_Log.GetListLine(CLogFile::kListLimit - 1), box.GetText(CLogFile::kListLimit - 1));

    g_Log.ClearList();
    EXPECT_EQ(widget.count(), 0);
    EXPECT_EQ(box.GetCount(), 0);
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
