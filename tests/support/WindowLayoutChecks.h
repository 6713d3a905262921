#pragma once
// A window as drawn from its template: every label, button and list heading shows its whole text and no two
// controls lie over each other (a control inside a group box belongs there). A picture of each
// goes to the test's sandbox. To look at them on a real display, hold each window open for a
// while with VQ_HOLD_WINDOWS_MS (and QT_QPA_PLATFORM=xcb) under the screenshot tool.
#include "Platform/Ui/Wnd.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vqtest {

inline std::string ShownText(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text().toStdString();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && !combo->isEditable())
        return combo->currentText().toStdString();
    return {};
}

// A push button's size hint holds the style's smallest button width, which a short caption
// such as "Find" need not fill; what counts is its text inside the frame and margins.
inline int NeededWidth(QWidget* control, const std::string& text) {
    // A drop-down list shows its chosen entry beside the arrow, inside the style's frame.
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        const QSize content(combo->fontMetrics().horizontalAdvance(QString::fromStdString(text)),
                            combo->fontMetrics().height());
        return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, combo).width();
    }
    auto* push = qobject_cast<QPushButton*>(control);
    if (!push)
        return control->sizeHint().width();
    QString shown = QString::fromStdString(text);
    shown.replace("&&", QString(QChar(1))).remove('&').replace(QChar(1), "&");
    const QStyle* style = push->style();
    return push->fontMetrics().horizontalAdvance(shown) +
           2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, push);
}

// A list's column headings show whole at the widths the window gives its columns.
inline void ExpectHeadingsFit(QWidget* control, const std::string& picture) {
    for (QHeaderView* header : control->findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal || header->isHidden() || !header->model())
            continue;
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString heading = header->model()->headerData(section, Qt::Horizontal).toString();
            EXPECT_LE(header->fontMetrics().horizontalAdvance(heading) + margins,
                      header->sectionSize(section))
                << picture << " heading clipped: " << heading.toStdString();
        }
    }
}

inline std::string Describe(QWidget* control) {
    const QRect at = control->geometry();
    return std::string(control->metaObject()->className()) + " '" + ShownText(control) + "' (" +
           control->objectName().toStdString() + ") at " + std::to_string(at.x()) + "," +
           std::to_string(at.y()) + " " + std::to_string(at.width()) + "x" + std::to_string(at.height());
}

// The resizable windows' grip paints its dots below its diagonal; a button whose corner reaches into
// the grip's square above that line is still seen whole.
inline bool ClearOfTheGrip(QWidget* control, QWidget* grip) {
    if (grip->objectName() != "SizeGrip")
        return false;
    const QRect at = grip->geometry();
    const QRect c = control->geometry();
    return (c.right() + 1 - at.left()) + (c.bottom() + 1 - at.top()) <= at.width();
}

inline bool IsGroupFrame(QWidget* control) {
    return qobject_cast<QGroupBox*>(control) != nullptr ||
           (qobject_cast<QAbstractButton*>(control) == nullptr && control->inherits("QFrame") &&
            control->metaObject()->className() == std::string("QFrame"));
}

// Checks the direct children of a window (or of one page of a sheet); minControls guards against
// a window that lost its template and so shows nothing to check.
inline void ExpectLayoutFits(QWidget* window, const std::string& picture, int minControls = 2) {
    if (const char* hold = std::getenv("VQ_HOLD_WINDOWS_MS"))
        ProcessEventsFor(std::atoi(hold));
    SaveScreenshot(window, picture);
    const auto controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    EXPECT_GE(controls.size(), minControls) << picture;
    for (QWidget* control : controls) {
        if (control->isHidden())
            continue;
        const std::string text = ShownText(control);
        if (!text.empty() && !qobject_cast<QGroupBox*>(control)) {
            EXPECT_LE(NeededWidth(control, text), control->width()) << picture << " clipped: " << text;
        }
        ExpectHeadingsFit(control, picture);
        if (!window->rect().contains(control->geometry()))
            ADD_FAILURE() << picture << ": " << Describe(control) << " reaches outside the window";
        for (QWidget* other : controls) {
            if (other == control || other->isHidden() || !control->geometry().intersects(other->geometry()))
                continue;
            if (IsGroupFrame(other) && other->geometry().contains(control->geometry()))
                continue;
            if (IsGroupFrame(control) && control->geometry().contains(other->geometry()))
                continue;
            if (ClearOfTheGrip(control, other) || ClearOfTheGrip(other, control))
                continue;
            if (control < other)
                ADD_FAILURE() << picture << ": " << Describe(control) << " and " << Describe(other)
                              << " overlap";
        }
    }
}

} // namespace vqtest
