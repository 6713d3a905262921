/*
 * Answers message-box calls with a modal Qt box or, when no display is wanted, with a logged line
 * and the default answer. UiMessageBox picks the way and moves calls from worker threads to the
 * application's thread, since Qt widgets may be used only there. ShowBox then builds the box from
 * one list that pairs Qt buttons with Windows answers, and after exec uses the same list to turn
 * the clicked button back into an answer.
 */
#include "Platform/Ui/UiMessageBox.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/WindowHandles.h"
#include "Platform/Win/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QThread>

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonAnswer> ButtonsOf(UINT type) {
    // The mask drops the icon and other flags, so MB_YESNO | MB_ICONQUESTION still gives Yes and
    // No.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ShowBox(HWND owner, const char* text, const char* caption, UINT type) {
    QWidget* parent = WidgetOf(owner);
    // Without a widget for the owner, the box goes over the modal window that is up, so that it
    // does not open unparented beside it.
    if (!parent)
        parent = QApplication::activeModalWidget();
    QMessageBox box(IconOf(type), QString::fromUtf8(caption), QString::fromUtf8(text), QMessageBox::NoButton,
                    parent ? parent->window() : nullptr);
    // Qt would otherwise guess the format, and a text with tags in it could be shown as markup.
    box.setTextFormat(Qt::PlainText);
    std::vector<ButtonAnswer> buttons = ButtonsOf(type);
    int defaultAnswer = DefaultMessageBoxAnswer(type);
    QMessageBox::StandardButtons all;
    for (const ButtonAnswer& entry : buttons)
        all |= entry.button;
    box.setStandardButtons(all);
    for (const ButtonAnswer& entry : buttons) {
        if (entry.answer == defaultAnswer)
            box.setDefaultButton(entry.button);
        // Escape answers Cancel where there is one, OK in a box with OK alone, and nothing else.
        if (entry.answer == IDCANCEL || (buttons.size() == 1 && entry.answer == IDOK))
            box.setEscapeButton(entry.button);
    }
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // A short text makes a narrow box, and the window manager cuts the program's long name in
    // its caption: the box is made as wide as the caption needs (with room for its buttons).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A caption 400 pixels wide asks for 400 * 5 / 4 + 120 = 620 pixels.
        const int captionWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + 120;
        // The spacer takes a new last row across all columns and has no height of its own, so it
        // only pushes the width.
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Ctrl+C copies the box as a box on Windows does: caption, text and buttons.
    QShortcut copy(QKeySequence::Copy, &box);
    QObject::connect(&copy, &QShortcut::activated, &box, [&box] {
        const QString rule = QStringLiteral("---------------------------\n");
        QStringList names;
        // The ampersand marks the shortcut letter: "&Yes" is copied as "Yes".
        for (QAbstractButton* button : box.buttons())
            names << button->text().remove(QLatin1Char('&'));
        QGuiApplication::clipboard()->setText(rule + box.windowTitle() + QLatin1Char('\n') + rule +
                                              box.text() + QLatin1Char('\n') + rule +
                                              names.join(QStringLiteral("   ")) + QLatin1Char('\n') + rule);
    });
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const ButtonAnswer& entry : buttons)
        if (clicked && clicked == box.button(entry.button))
            return entry.answer;
    // A Yes/No box has no Cancel, so it falls back to one of its own answers.
    return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDCANCEL; // closed without a button
}

} // namespace

int UiMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (!IsDisplayWanted()) {
        WriteUnattendedLine(text ? text : "");
        return DefaultMessageBoxAnswer(type);
    }
    // An application exists here, because IsDisplayWanted returns false without one.
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread())
        return ShowBox(owner, text, caption, type);
    // Boxes from worker threads are shown by the window thread while the worker waits.
    int answer = IDCANCEL;
    // The worker blocks until the box is answered, so the lambda may hold references to this
    // frame. From the application's own thread this connection would deadlock, hence the check
    // above.
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowBox(owner, text, caption, type); }, Qt::BlockingQueuedConnection);
    return answer;
}
