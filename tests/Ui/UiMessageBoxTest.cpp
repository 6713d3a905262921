/*
 * Exercises MessageBoxA on top of Qt in its two modes. With nobody able to answer it must not
 * block: it returns the default button of the style and logs the text to the list or, without a
 * list, to QuarlLog.txt. Once an offscreen display is requested it opens a real QMessageBox, which
 * the tests answer from timers because the call blocks until a button is pressed.
 */
#include "Platform/Ui/UiMessageBox.h"
#include "Common/Settings/MemoryListBox.h"
#include "Platform/Win/MessageBox.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>

#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

class UiMessageBoxTest : public vqtest::UiTest {};

TEST_F(UiMessageBoxTest, WithoutADisplayTheDefaultAnswerComesAtOnceAndTheTextIsLogged) {
    struct Row {
        UINT type;
        int answer;
    };
    // MB_DEFBUTTON2 and MB_DEFBUTTON3 pick the second or third button of the style, so
    // MB_YESNOCANCEL with MB_DEFBUTTON3 gives IDCANCEL. Without such a flag the first button
    // answers.
    const std::vector<Row> rows = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
    };
    CMemoryListBox lines;
    // The list is declared before the scope that points the log at it, so the scope ends while the
    // list is still alive.
    CLogFile::ScopedListBox toList(g_Log, &lines);
    // Held in an optional because the test ends the unattended state halfway through by resetting
    // it.
    std::optional<CLogFile::ScopedUnattended> unattended(std::in_place, g_Log);
    // A box shown here would wait for a click that never comes, and the test would not end.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(MessageBoxA(nullptr, "Could not connect\nto the server", "Database Error", row.type),
                  row.answer);
    }
    // The text has a line break in it, yet a box must add one line only; the break shows up as
    // kLineBreakMark inside that line.
    ASSERT_EQ(lines.GetCount(), static_cast<int>(rows.size())) << "each box is one list line";
    EXPECT_NE(
        lines.GetText(0).Find(CString("Could not connect") + CLogFile::kLineBreakMark + "to the server"), -1)
        << lines.GetText(0);

    // Offscreen and attended: nobody could answer, so the same happens.
    unattended.reset();
    EXPECT_EQ(MessageBoxA(nullptr, "offscreen", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(lines.GetCount(), static_cast<int>(rows.size() + 1));
}

TEST_F(UiMessageBoxTest, WithoutAListTheTextGoesToTheProgramLog) {
    CLogFile::ScopedListBox noList(g_Log, nullptr);
    CLogFile::ScopedUnattended unattended(g_Log);
    EXPECT_EQ(MessageBoxA(nullptr, "written to the file", "Caption", MB_OKCANCEL), IDOK);
    std::string log = vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt");
    EXPECT_NE(log.find("written to the file\r\n"), std::string::npos) << log;
}

TEST_F(UiMessageBoxTest, ARealBoxHasTheButtonsIconAndDefaultOfItsStyle) {
    RequestOffscreenDisplay(true);
    struct Row {
        UINT type;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press;
        int answer;
    };
    const std::vector<Row> rows = {
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information,
         QMessageBox::Ok, IDOK},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         QMessageBox::Question, QMessageBox::Yes, IDYES},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Yes, QMessageBox::Warning, QMessageBox::Cancel, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONERROR, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry,
         QMessageBox::Critical, QMessageBox::Retry, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
         QMessageBox::Retry, QMessageBox::NoIcon, QMessageBox::Ignore, IDIGNORE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        bool seen = false;
        // Queued before the box exists: MessageBoxA blocks further down, and the timer fires
        // inside the box's event loop, where the box is the active modal widget. A failing
        // ASSERT_NE leaves this lambda, not the whole test.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen = true;
            EXPECT_EQ(box->windowTitle(), "Title");
            EXPECT_EQ(box->text(), "Question <b>text</b>") << "text is shown as written, not as markup";
            EXPECT_EQ(box->standardButtons(), row.buttons);
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(row.defaultButton));
            EXPECT_EQ(box->icon(), row.icon);
            box->button(row.press)->click();
        });
        EXPECT_EQ(MessageBoxA(nullptr, "Question <b>text</b>", "Title", row.type), row.answer);
        // Catches a call that returned the right answer without showing a box, in which case none
        // of the checks in the lambda would have run.
        EXPECT_TRUE(seen);
    }

    // A box asked for by a worker thread is shown by the window thread.
    std::atomic<int> answer = 0;
    // Zero means not answered yet, which works because IDYES and IDNO are both nonzero.
    std::thread worker([&] { answer = MessageBoxA(nullptr, "from a worker", "", MB_YESNO); });
    // Answered once the window thread shows it, however long the worker takes to ask; the timer
    // also runs inside the box's own event loop.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    answerer.start(10);
    // This thread must keep processing events because the worker's box is shown here. Joining the
    // worker straight away would leave the two threads waiting for each other.
    bool answered = vqtest::ProcessEventsUntil([&] { return answer != 0; });
    answerer.stop();
    EXPECT_TRUE(answered);
    worker.join();
    EXPECT_EQ(answer, IDNO);
}

} // namespace
