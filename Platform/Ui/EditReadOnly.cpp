#include "Platform/Ui/EditReadOnly.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

void SetEditReadOnly(QWidget* edit, bool readOnly) {
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->setReadOnly(readOnly);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(edit))
        text->setReadOnly(readOnly);
    else
        return;
    // A disabled edit is drawn on the face colour as well, whatever the palette gives: a white
    // one looks like a box to type in.
    const QPalette standard = QApplication::palette(edit);
    QPalette palette = edit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool face = readOnly || group == QPalette::Disabled;
        palette.setColor(group, QPalette::Base,
                         standard.color(group, face ? QPalette::Window : QPalette::Base));
    }
    edit->setPalette(palette);
}
