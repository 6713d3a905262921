#include "Common/Ui/LogListBox.h"

#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/QtText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

struct CLogListBox::Line {
    CString text;
};

struct CLogListBox::Lines {
    std::mutex lock;
    std::deque<Line> lines;
    // The number of lines[0] among all lines ever added. A line dropped from the top leaves the
    // numbers of the others as they were, so the widget can tell which of its rows are gone.
    long long first = 0;
    long long selected = -1;
    int extent = 0;
    // A line went from the middle: the numbers after it moved, the widget starts afresh.
    bool renumbered = false;
    // Kept by the widget's thread: the widget is on screen.
    bool shown = false;
    // The widget was asked to catch up and has not yet.
    bool asked = false;
    QPointer<QListWidget> list;
};

namespace {

// The log's side of its list widget, on the widget's thread: it brings the widget's rows up to
// the lines while the widget is on screen. The rows share one size (the view's uniform item
// sizes), as wide as the widest row held, so the horizontal scroll bar reaches the end of the
// longest line as it would with each row measured.
class LogListRows : public QStyledItemDelegate {
public:
    explicit LogListRows(QListWidget* list) : QStyledItemDelegate(list), m_list(list) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { CatchUp(); });
        list->installEventFilter(this);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem widest = option;
        initStyleOption(&widest, index);
        if (!m_widths.empty())
            widest.text = m_widths.rbegin()->second.sample;
        QStyle* style = m_list ? m_list->style() : QApplication::style();
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &widest, QSize(), m_list);
    }

    // Starts following these lines; the rows held so far are someone else's.
    void Follow(const std::shared_ptr<CLogListBox::Lines>& lines) {
        m_lines = lines;
        m_timer.stop();
        {
            QSignalBlocker quiet(m_list);
            m_list->clear();
        }
        m_widths.clear();
        m_rowWidths.clear();
        m_nCount = 0;
        {
            std::lock_guard<std::mutex> hold(lines->lock);
            m_nFirst = lines->first;
            lines->asked = false;
        }
        SetShown(m_list->isVisible());
    }

    void CatchUpNow() { CatchUp(); }

    // The lines changed while the widget is on screen: it takes them once kFollowMs has passed
    // since it last did, together with whatever comes meanwhile.
    void Ask() {
        if (m_timer.isActive())
            return;
        const qint64 since = m_lastCatchUp.isValid() ? m_lastCatchUp.elapsed() : CLogListBox::kFollowMs;
        m_timer.start(static_cast<int>(std::max<qint64>(0, CLogListBox::kFollowMs - since)));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_list && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            SetShown(m_list->isVisible());
        return false;
    }

private:
    struct Width {
        int count = 0;
        QString sample;
    };

    std::shared_ptr<CLogListBox::Lines> Followed() const {
        std::shared_ptr<CLogListBox::Lines> lines = m_lines.lock();
        if (!lines)
            return nullptr;
        std::lock_guard<std::mutex> hold(lines->lock);
        return lines->list == m_list ? lines : nullptr;
    }

    void SetShown(bool shown) {
        std::shared_ptr<CLogListBox::Lines> lines = Followed();
        if (!lines)
            return;
        {
            std::lock_guard<std::mutex> hold(lines->lock);
            if (lines->shown == shown)
                return;
            lines->shown = shown;
        }
        // Filled before it is first painted.
        if (shown)
            CatchUp();
    }

    // One pass for all the changes since the last: the rows dropped go in one removal, the new
    // ones come in one insert, and the selection and scroll lay the rows out once.
    void CatchUp() {
        m_timer.stop();
        std::shared_ptr<CLogListBox::Lines> lines = Followed();
        if (!lines)
            return;
        QStringList added;
        long long selected = -1;
        int extent = 0;
        bool fresh = false;
        int drop = 0;
        {
            std::lock_guard<std::mutex> hold(lines->lock);
            lines->asked = false;
            if (!lines->shown)
                return;
            // Someone else changed the rows (a clear, a row of their own): start afresh.
            fresh = lines->renumbered || m_list->count() != m_nCount;
            lines->renumbered = false;
            if (fresh) {
                m_nCount = 0;
                m_nFirst = lines->first;
            }
            drop = static_cast<int>(std::clamp<long long>(lines->first - m_nFirst, 0, m_nCount));
            const long long firstNew = std::max(m_nFirst + m_nCount, lines->first);
            for (auto line = lines->lines.begin() + static_cast<std::ptrdiff_t>(firstNew - lines->first);
                 line != lines->lines.end(); ++line) {
                added.append(ToQt(line->text));
            }
            m_nFirst = lines->first;
            selected = lines->selected;
            extent = lines->extent;
        }

        QSignalBlocker quiet(m_list);
        if (fresh) {
            m_list->clear();
            m_widths.clear();
            m_rowWidths.clear();
        } else if (drop > 0) {
            // A current row that goes would pass to its neighbour, and a view scrolls to a new
            // current row at once; the selection is set again below.
            if (m_list->currentRow() >= 0 && m_list->currentRow() < drop)
                m_list->selectionModel()->clearCurrentIndex();
            for (int row = 0; row < drop; ++row) {
                Removed(m_rowWidths.front());
                m_rowWidths.pop_front();
            }
            m_list->model()->removeRows(0, drop);
        }
        m_nCount -= drop;
        if (!added.isEmpty()) {
            m_list->addItems(added);
            for (const QString& text : added)
                Added(text);
            m_nCount += static_cast<int>(added.size());
        }
        // A line is measured once it is shown: the extent reaches half as much again as the
        // widest line shown, and only grows.
        if (!m_widths.empty() && m_widths.rbegin()->first * 3 / 2 > extent) {
            extent = m_widths.rbegin()->first * 3 / 2;
            std::lock_guard<std::mutex> hold(lines->lock);
            lines->extent = std::max(lines->extent, extent);
        }
        m_list->setProperty("vqHorizontalExtent", extent);

        const long long row = selected - m_nFirst;
        if (selected >= 0 && row >= 0 && row < m_nCount) {
            m_list->setCurrentRow(static_cast<int>(row), QItemSelectionModel::ClearAndSelect);
            m_list->scrollTo(m_list->model()->index(static_cast<int>(row), 0));
        } else {
            m_list->clearSelection();
        }
        m_lastCatchUp.start();
    }

    void Added(const QString& text) {
        const int pixels = m_list->fontMetrics().horizontalAdvance(text);
        m_rowWidths.push_back(pixels);
        Width& width = m_widths[pixels];
        if (width.count++ == 0)
            width.sample = text;
    }
    void Removed(int pixels) {
        auto found = m_widths.find(pixels);
        if (found != m_widths.end() && --found->second.count == 0)
            m_widths.erase(found);
    }

    QListWidget* m_list;
    std::weak_ptr<CLogListBox::Lines> m_lines;
    // The rows hold the lines numbered m_nFirst onwards, m_nCount of them.
    long long m_nFirst = 0;
    int m_nCount = 0;
    QTimer m_timer;
    QElapsedTimer m_lastCatchUp;
    // Rows held by their width in pixels, and the width of each row.
    std::map<int, Width> m_widths;
    std::deque<int> m_rowWidths;
};

LogListRows* RowsOf(QListWidget* list) {
    return list ? dynamic_cast<LogListRows*>(list->itemDelegate()) : nullptr;
}

// Runs the call on the window thread: now when this is it, else when it next runs its events.
template <class Call> void OnWindowThread(Call call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        call();
    else
        QMetaObject::invokeMethod(app, call, Qt::QueuedConnection);
}

// With the lock held: whether the widget is to be asked to catch up (once until it has).
bool TakeAsk(CLogListBox::Lines& lines) {
    if (!lines.shown || lines.asked || !lines.list)
        return false;
    lines.asked = true;
    return true;
}

void AskWidget(const std::shared_ptr<CLogListBox::Lines>& lines) {
    std::weak_ptr<CLogListBox::Lines> weak = lines;
    OnWindowThread([weak] {
        std::shared_ptr<CLogListBox::Lines> held = weak.lock();
        if (!held)
            return;
        QListWidget* list;
        {
            std::lock_guard<std::mutex> hold(held->lock);
            list = held->list;
        }
        if (LogListRows* rows = RowsOf(list)) {
            rows->Ask();
        } else {
            std::lock_guard<std::mutex> hold(held->lock);
            held->asked = false;
        }
    });
}

} // namespace

CLogListBox::CLogListBox() : m_pLines(std::make_shared<Lines>()) {}

CLogListBox::CLogListBox(QListWidget* list) : CLogListBox() {
    Attach(list);
}

CLogListBox::~CLogListBox() {
    std::lock_guard<std::mutex> hold(m_pLines->lock);
    m_pLines->list = nullptr;
}

void CLogListBox::Attach(QListWidget* list) {
    {
        std::lock_guard<std::mutex> hold(m_pLines->lock);
        m_pLines->list = list;
        m_pLines->shown = false;
    }
    if (!list)
        return;
    QPointer<QListWidget> widget = list;
    std::weak_ptr<Lines> weak = m_pLines;
    OnWindowThread([widget, weak] {
        std::shared_ptr<Lines> lines = weak.lock();
        if (!widget || !lines)
            return;
        LogListRows* rows = RowsOf(widget);
        if (!rows) {
            rows = new LogListRows(widget);
            widget->setItemDelegate(rows);
        }
        widget->setUniformItemSizes(true);
        {
            std::lock_guard<std::mutex> hold(lines->lock);
            if (lines->list != widget)
                return;
        }
        rows->Follow(lines);
    });
}

void CLogListBox::CatchUpNow(QListWidget* list) {
    if (LogListRows* rows = RowsOf(list))
        rows->CatchUpNow();
}

void CLogListBox::Attach(CListBox& list) {
    Attach(list.GetListWidget());
}

int CLogListBox::GetCount() const {
    std::lock_guard<std::mutex> hold(m_pLines->lock);
    return static_cast<int>(m_pLines->lines.size());
}

CString CLogListBox::GetText(int index) const {
    std::lock_guard<std::mutex> hold(m_pLines->lock);
    const std::deque<Line>& lines = m_pLines->lines;
    return index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(index)].text
                                                                : CString();
}

int CLogListBox::AddString(const CString& text) {
    int index;
    bool ask;
    {
        std::lock_guard<std::mutex> hold(m_pLines->lock);
        m_pLines->lines.push_back({text});
        index = static_cast<int>(m_pLines->lines.size()) - 1;
        ask = TakeAsk(*m_pLines);
    }
    if (ask)
        AskWidget(m_pLines);
    return index;
}

bool CLogListBox::AddLogLine(const CString& entry, int limit) {
    bool dropped = false;
    bool ask;
    {
        std::lock_guard<std::mutex> hold(m_pLines->lock);
        Lines& lines = *m_pLines;
        lines.lines.push_back({entry});
        if (static_cast<long long>(lines.lines.size()) > limit) {
            lines.lines.pop_front();
            ++lines.first;
            dropped = true;
        }
        lines.selected = lines.first + static_cast<long long>(lines.lines.size()) - 1;
        ask = TakeAsk(lines);
    }
    if (ask)
        AskWidget(m_pLines);
    return dropped;
}

void CLogListBox::DeleteString(int index) {
    bool ask;
    {
        std::lock_guard<std::mutex> hold(m_pLines->lock);
        Lines& lines = *m_pLines;
        if (index < 0 || index >= static_cast<int>(lines.lines.size()))
            return;
        const long long number = lines.first + index;
        if (index == 0) {
            lines.lines.pop_front();
            ++lines.first;
        } else {
            lines.lines.erase(lines.lines.begin() + index);
            lines.renumbered = true;
        }
        if (lines.selected == number)
            lines.selected = -1;
        else if (index > 0 && lines.selected > number)
            --lines.selected;
        ask = TakeAsk(lines);
    }
    if (ask)
        AskWidget(m_pLines);
}

void CLogListBox::SetCurSel(int index) {
    bool ask;
    {
        std::lock_guard<std::mutex> hold(m_pLines->lock);
        Lines& lines = *m_pLines;
        lines.selected =
            index >= 0 && index < static_cast<int>(lines.lines.size()) ? lines.first + index : -1;
        ask = TakeAsk(lines);
    }
    if (ask)
        AskWidget(m_pLines);
}

void CLogListBox::ResetContent() {
    bool ask;
    {
        std::lock_guard<std::mutex> hold(m_pLines->lock);
        Lines& lines = *m_pLines;
        lines.first += static_cast<long long>(lines.lines.size());
        lines.lines.clear();
        lines.selected = -1;
        ask = TakeAsk(lines);
    }
    if (ask)
        AskWidget(m_pLines);
}

int CLogListBox::GetHorizontalExtent() const {
    std::lock_guard<std::mutex> hold(m_pLines->lock);
    return m_pLines->extent;
}

void CLogListBox::SetHorizontalExtent(int width) {
    bool ask;
    {
        std::lock_guard<std::mutex> hold(m_pLines->lock);
        m_pLines->extent = width;
        ask = TakeAsk(*m_pLines);
    }
    if (ask)
        AskWidget(m_pLines);
}

int CLogListBox::GetTextWidth(const CString& text) const {
    QFont font;
    {
        std::lock_guard<std::mutex> hold(m_pLines->lock);
        if (!m_pLines->list)
            return 0;
        font = m_pLines->list->font();
    }
    return QFontMetrics(font).horizontalAdvance(ToQt(text));
}
