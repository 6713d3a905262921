#pragma once
// One QApplication for the whole test executable, made by the first test that needs windows,
// on the offscreen platform unless the caller chose another.
#include "Common/Settings/LogFile.h"
#include "Platform/Ui/DialogTemplates.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Ui/Wnd.h"
#include "support/Sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

namespace vqtest {

inline QApplication& UiApplication() {
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "test_Ui";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs the event loop for a while, as a running program would.
inline void ProcessEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Pictures of windows go into the running test's sandbox (set by UiTest), never a shared folder.
inline std::string& ScreenshotFolder() {
    static std::string folder;
    return folder;
}
inline bool SaveScreenshot(QWidget* widget, const std::string& name) {
    return widget->grab().save(QString::fromStdString(ScreenshotFolder() + "/" + name + ".png"));
}

// Runs the event loop until done() holds, at most limitMs; false when the limit ran out first.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Handles every event posted so far (repaints included) without waiting for new ones.
// Clicks the window's button as a user would; fails the test when there is no such control.
inline void Click(CWnd& window, int id) {
    CWnd* control = window.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    static_cast<QAbstractButton*>(control->GetWidget())->click();
}

// Keeps a picture of the window as the user would see it.
inline void Grab(CWnd& window, const char* name) {
    SaveScreenshot(window.GetWidget(), name);
}

// A key pressed and let go on the widget, through the application as the window system delivers
// it, so that the application's key filters see it first.
inline void PressKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &release);
}

// The first enabled control of a window that takes the focus, or the window itself.
inline QWidget* FirstFocusControl(QWidget* window) {
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus && child->isEnabled())
            return child;
    return window;
}

inline void ProcessPendingEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class UiTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ScreenshotFolder() = Path("screenshots");
        std::filesystem::create_directories(ScreenshotFolder());
        UiApplication();
        InstallUiServices();
        m_bWasSilent = g_Log.SetSilent(false);
    }
    void TearDown() override {
        CWnd::SetModalHook(nullptr);
        RequestOffscreenDisplay(false);
        RemoveUiServices();
        g_Log.SetSilent(m_bWasSilent);
        g_Log.SetListBox(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SandboxTest::TearDown();
    }

    // Parses one template and keeps it alive for the test.
    const DialogTemplate* Template(const char* text) {
        m_templates.push_back(ParseDialogTemplates(text).front());
        return &m_templates.back();
    }

private:
    bool m_bWasSilent = false;
    std::deque<DialogTemplate> m_templates;
};

} // namespace vqtest
