/*
 * Carries out the edit control calls of CEdit on whichever Qt widget stands behind it. Each method
 * looks the widget up again and casts it, because a single-line edit is a QLineEdit and a
 * multi-line one a QPlainTextEdit. With neither, the calls do nothing or return a zero result,
 * apart from the line count.
 */
#include "Platform/Ui/Edit.h"

#include "Platform/Ui/EditLimit.h"
#include "Platform/Ui/EditReadOnly.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TemplateControls.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>

void CEdit::SetLimitText(UINT maxChars) {
    // The digits-only style is passed again because SetEditLimit replaces the whole validator,
    // which holds both rules.
    if (auto* edit = qobject_cast<QLineEdit*>(GetWidget()))
        SetEditLimit(edit, static_cast<int>(maxChars), ControlStyleOf(edit) & ES_NUMBER);
}

UINT CEdit::GetLimitText() const {
    auto* edit = qobject_cast<QLineEdit*>(GetWidget());
    if (!edit)
        return 0;
    int limit = EditLimitOf(edit);
    return limit > 0 ? static_cast<UINT>(limit) : 30000; // Windows' default for a single-line edit
}

void CEdit::SetSel(int start, int end, BOOL) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetWidget())) {
        int length = static_cast<int>(edit->text().size());
        if (start < 0) {
            edit->deselect();
            return;
        }
        // (0, -1) on a text of 5 characters becomes end = 5, so all of it is selected.
        if (end < 0 || end > length)
            end = length;
        edit->setSelection(start, end - start);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        QTextCursor cursor = multi->textCursor();
        if (start < 0) {
            cursor.clearSelection();
        } else {
            // This moves the anchor as well; the KeepAnchor moves below then stretch the selection
            // from it.
            cursor.setPosition(start);
            if (end < 0)
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            else
                cursor.setPosition(end, QTextCursor::KeepAnchor);
        }
        // textCursor() returned a copy, so nothing shows until it is set back.
        multi->setTextCursor(cursor);
    }
}

void CEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (auto* edit = qobject_cast<QLineEdit*>(GetWidget())) {
        // Without a selection both ends are the caret position, since selectionStart() would give
        // -1.
        start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        end = edit->hasSelectedText() ? edit->selectionEnd() : start;
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget())) {
        start = multi->textCursor().selectionStart();
        end = multi->textCursor().selectionEnd();
    }
}

void CEdit::ReplaceSel(const CString& text, BOOL) {
    if (auto* edit = qobject_cast<QLineEdit*>(GetWidget()))
        edit->insert(ToQt(text));
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget()))
        multi->insertPlainText(ToQt(text).remove(QLatin1Char('\r')));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    QWidget* widget = GetWidget();
    if (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QPlainTextEdit*>(widget))
        return FALSE;
    SetEditReadOnly(widget, readOnly);
    return TRUE;
}

int CEdit::GetLineCount() const {
    // Counts paragraphs, not wrapped rows; an empty document has one.
    if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWidget()))
        return multi->document()->blockCount();
    return GetWidget() ? 1 : 0;
}
