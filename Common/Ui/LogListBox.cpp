#include "Common/Ui/LogListBox.h"

#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/QtText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QSignalBlocker>
#include <QThread>

template <class Change> void CLogListBox::OnWidget(Change change) {
    QPointer<QListWidget> list = m_list;
    if (!list)
        return;
    if (QThread::currentThread() == list->thread()) {
        QSignalBlocker quiet(list);
        change(list.data());
        return;
    }
    QMetaObject::invokeMethod(list.data(), [list, change] {
        if (list) {
            QSignalBlocker quiet(list);
            change(list.data());
        }
    });
}

void CLogListBox::Attach(QListWidget* list) {
    std::vector<CString> lines;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_list = list;
        lines = m_lines;
    }
    OnWidget([lines](QListWidget* widget) {
        widget->clear();
        for (const CString& line : lines)
            widget->addItem(ToQt(line));
    });
}

void CLogListBox::Attach(CListBox& list) {
    Attach(list.GetListWidget());
}

int CLogListBox::GetCount() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_lines.size());
}

CString CLogListBox::GetText(int index) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return index >= 0 && index < static_cast<int>(m_lines.size()) ? m_lines[static_cast<size_t>(index)]
                                                                  : CString();
}

int CLogListBox::AddString(const CString& text) {
    int index;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(text);
        index = static_cast<int>(m_lines.size()) - 1;
    }
    OnWidget([text](QListWidget* widget) { widget->addItem(ToQt(text)); });
    return index;
}

void CLogListBox::DeleteString(int index) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_lines.size()))
            return;
        m_lines.erase(m_lines.begin() + index);
    }
    OnWidget([index](QListWidget* widget) { delete widget->takeItem(index); });
}

void CLogListBox::SetCurSel(int index) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_nCurSel = index;
    }
    OnWidget([index](QListWidget* widget) {
        widget->clearSelection();
        if (index >= 0 && index < widget->count()) {
            widget->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            widget->scrollToItem(widget->item(index));
        }
    });
}

void CLogListBox::ResetContent() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.clear();
        m_nCurSel = -1;
    }
    OnWidget([](QListWidget* widget) { widget->clear(); });
}

int CLogListBox::GetHorizontalExtent() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nExtent;
}

void CLogListBox::SetHorizontalExtent(int width) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_nExtent = width;
    }
    OnWidget([width](QListWidget* widget) { widget->setProperty("vqHorizontalExtent", width); });
}

int CLogListBox::GetTextWidth(const CString& text) const {
    QFont font;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_list)
            return 0;
        font = m_list->font();
    }
    return QFontMetrics(font).horizontalAdvance(ToQt(text));
}
