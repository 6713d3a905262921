#include "Common/Ui/LogListBox.h"

#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/QtText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>

#include <map>

namespace {

// The log's side of its list widget, on the widget's thread. The rows share one size (the view's
// uniform item sizes), as wide as the widest line held, so the horizontal scroll bar reaches the
// end of the longest line as it would with each row measured. It also keeps the row to select
// and whether a selection is already on its way.
class LogLines : public QStyledItemDelegate {
public:
    explicit LogLines(QListWidget* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem widest = option;
        initStyleOption(&widest, index);
        if (!m_widths.empty())
            widest.text = m_widths.rbegin()->second.sample;
        QStyle* style = m_list ? m_list->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &widest, QSize(), m_list);
    }

    void Added(const QString& text) {
        Width& width = m_widths[Measure(text)];
        if (width.count++ == 0)
            width.sample = text;
    }
    void Removed(const QString& text) {
        auto found = m_widths.find(Measure(text));
        if (found != m_widths.end() && --found->second.count == 0)
            m_widths.erase(found);
    }
    void Cleared() {
        m_widths.clear();
        m_nRow = -1;
    }

    // The row SetCurSel asked for, following its line when older lines go.
    int m_nRow = -1;
    bool m_bSelectPending = false;

private:
    struct Width {
        int count = 0;
        QString sample;
    };
    int Measure(const QString& text) const { return m_list->fontMetrics().horizontalAdvance(text); }

    QListWidget* m_list;
    // Lines held by their width in pixels.
    std::map<int, Width> m_widths;
};

LogLines* LinesOf(QListWidget* widget) {
    return dynamic_cast<LogLines*>(widget->itemDelegate());
}

// One selection of the newest row for however many lines come before the window thread is free.
void SelectLater(QListWidget* widget, LogLines& lines) {
    if (lines.m_bSelectPending)
        return;
    lines.m_bSelectPending = true;
    QPointer<QListWidget> list = widget;
    QTimer::singleShot(0, widget, [list] {
        LogLines* lines = list ? LinesOf(list) : nullptr;
        if (!lines)
            return;
        lines->m_bSelectPending = false;
        const int row = lines->m_nRow;
        QSignalBlocker quiet(list);
        list->clearSelection();
        if (row >= 0 && row < list->count()) {
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            list->scrollTo(list->model()->index(row, 0));
        }
    });
}

} // namespace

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
    QStringList lines;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_list = list;
        for (const CString& line : m_lines)
            lines.append(ToQt(line));
    }
    OnWidget([lines](QListWidget* widget) {
        if (!LinesOf(widget))
            widget->setItemDelegate(new LogLines(widget));
        widget->setUniformItemSizes(true);
        widget->clear();
        LogLines* kept = LinesOf(widget);
        kept->Cleared();
        widget->addItems(lines);
        for (const QString& line : lines)
            kept->Added(line);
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
    OnWidget([text](QListWidget* widget) {
        const QString line = ToQt(text);
        widget->addItem(line);
        if (LogLines* lines = LinesOf(widget))
            lines->Added(line);
    });
    return index;
}

void CLogListBox::DeleteString(int index) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (index < 0 || index >= static_cast<int>(m_lines.size()))
            return;
        m_lines.erase(m_lines.begin() + index);
    }
    OnWidget([index](QListWidget* widget) {
        // A current row that goes would pass to its neighbour, and a view scrolls to a new
        // current row at once; the selection comes back with the next one.
        if (widget->currentRow() == index)
            widget->selectionModel()->clearCurrentIndex();
        QListWidgetItem* item = widget->takeItem(index);
        if (!item)
            return;
        if (LogLines* lines = LinesOf(widget)) {
            lines->Removed(item->text());
            if (lines->m_nRow == index)
                lines->m_nRow = -1;
            else if (lines->m_nRow > index)
                --lines->m_nRow;
        }
        delete item;
    });
}

void CLogListBox::SetCurSel(int index) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_nCurSel = index;
    }
    OnWidget([index](QListWidget* widget) {
        if (LogLines* lines = LinesOf(widget)) {
            lines->m_nRow = index;
            SelectLater(widget, *lines);
        }
    });
}

void CLogListBox::ResetContent() {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.clear();
        m_nCurSel = -1;
    }
    OnWidget([](QListWidget* widget) {
        widget->clear();
        if (LogLines* lines = LinesOf(widget))
            lines->Cleared();
    });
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
