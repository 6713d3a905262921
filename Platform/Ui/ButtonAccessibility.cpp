/*
 * Gives check boxes and radio buttons their own accessibility objects and decides where the focus
 * goes when code clicks a button. The factory, registered once, hands Qt a
 * CheckableButtonAccessible whose press and toggle both end in an animated click.
 * ClickLeavingFocus and TakeFocusOnClick work as a pair through a dynamic property on the button:
 * the first sets it around click(), and the second, called during that click, sees it and leaves
 * the focus alone.
 */
#include "Platform/Ui/ButtonAccessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeySequence>
#include <QPointer>
#include <QRadioButton>

namespace {

class CheckableButtonAccessible : public QAccessibleWidget {
public:
    CheckableButtonAccessible(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role) {}

    QString text(QAccessible::Text which) const override {
        // An accessible name set on the button wins; the caption stands in only when there is
        // none.
        if (which == QAccessible::Name && Button()->accessibleName().isEmpty())
            return WithoutMnemonic(Button()->text());
        if (which == QAccessible::Accelerator) {
            const QKeySequence key = QKeySequence::mnemonic(Button()->text());
            if (!key.isEmpty())
                return key.toString(QKeySequence::NativeText);
        }
        return QAccessibleWidget::text(which);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        auto* box = qobject_cast<QCheckBox*>(Button());
        // A partially checked box reports both mixed and checked; a radio button fails the cast
        // and is never mixed.
        state.checkStateMixed = box && box->checkState() == Qt::PartiallyChecked;
        state.checked = Button()->isChecked() || state.checkStateMixed;
        state.pressed = Button()->isDown();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (Button()->isEnabled())
            names << toggleAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name != toggleAction() && name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Later, from the event loop, as Qt presses a push button: the caller's request returns first.
        if (Button()->isEnabled())
            Button()->animateClick();
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction() || name == toggleAction()) {
            const QKeySequence key = QKeySequence::mnemonic(Button()->text());
            if (!key.isEmpty())
                return {key.toString(QKeySequence::NativeText)};
            return {};
        }
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }

    static QString WithoutMnemonic(QString text) {
        // After a removal the loop steps over the character that slid into its place, so "R&&D &x"
        // becomes "R&D x".
        for (int at = 0; at < text.size(); ++at)
            if (text[at] == '&')
                text.remove(at, 1); // "&&" keeps its second '&'
        return text;
    }
};

// Qt retries with the base class name after a null result, so subclasses of the two widgets are
// reached as well.
QAccessibleInterface* CheckableButtonFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QRadioButton"))
        if (auto* radio = qobject_cast<QRadioButton*>(object))
            return new CheckableButtonAccessible(radio, QAccessible::RadioButton);
    if (className == QLatin1String("QCheckBox"))
        if (auto* box = qobject_cast<QCheckBox*>(object))
            return new CheckableButtonAccessible(box, QAccessible::CheckBox);
    return nullptr;
}

} // namespace

void InstallButtonAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(CheckableButtonFactory);
        return true;
    }();
    (void)installed;
}

namespace {
constexpr const char* kLeaveFocusProperty = "vqLeaveFocus";
}

void TakeFocusOnClick(QAbstractButton* button) {
    if (button->property(kLeaveFocusProperty).toBool())
        return;
    if (button->focusPolicy() != Qt::NoFocus && button->isVisible() && !button->hasFocus())
        button->setFocus(Qt::MouseFocusReason);
}

void ClickLeavingFocus(QAbstractButton* button) {
    // A click handler may delete the button, for instance by closing its dialog, so the property
    // is reset only if the button still exists.
    QPointer<QAbstractButton> guard(button);
    button->setProperty(kLeaveFocusProperty, true);
    button->click();
    if (guard)
        button->setProperty(kLeaveFocusProperty, false);
}
