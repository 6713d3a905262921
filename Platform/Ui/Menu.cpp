/*
 * Keeps a tree of menu items as plain data and builds a Qt menu from it at the moment of showing.
 * Templates wait in a process-wide table until LoadMenu copies one into the object; lookups and
 * changes then work on that copy alone. Showing goes first to the process-wide track hook, if one
 * is set, and otherwise to a QMenu whose actions carry the command ids back. A menu must be loaded
 * or made by CreatePopupMenu before AppendMenu accepts items.
 */
#include "Platform/Ui/Menu.h"

#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/Wnd.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <mutex>

namespace {
std::mutex g_menuLock;
// Callers hold g_menuLock for as long as they use the returned reference. The table is built on
// first use, so templates can be registered before main runs.
std::map<UINT, std::vector<MenuItemTemplate>>& Templates() {
    static std::map<UINT, std::vector<MenuItemTemplate>> templates;
    return templates;
}
CMenu::TrackHook& Hook() {
    static CMenu::TrackHook hook;
    return hook;
}

// Windows marks the access key with "&"; Qt does too, and a tab starts the shortcut text.
QString MenuText(const CString& text) {
    return ToQt(text).replace('\t', ' ');
}
} // namespace

CString MenuTextOfName(const CString& name) {
    CString text = name;
    text.Replace("&", "&&");
    return text;
}

void RegisterMenuTemplate(UINT menuId, std::vector<MenuItemTemplate> items) {
    std::lock_guard<std::mutex> lock(g_menuLock);
    // A second registration under the same number replaces the first. Only the text pointers are
    // stored, so the strings must outlive the table's use of them, as literals do.
    Templates()[menuId] = std::move(items);
}

CMenu::~CMenu() = default;

BOOL CMenu::LoadMenu(UINT menuId) {
    std::vector<MenuItemTemplate> items;
    {
        std::lock_guard<std::mutex> lock(g_menuLock);
        auto found = Templates().find(menuId);
        if (found == Templates().end())
            return FALSE;
        items = found->second;
    }
    // Reached only for a known number, so a failed load leaves the old items alone. Clearing
    // destroys the submenus, and pointers from an earlier GetSubMenu go with them.
    m_items.clear();
    Fill(items);
    m_bMade = true;
    return TRUE;
}

void CMenu::Fill(const std::vector<MenuItemTemplate>& items) {
    for (const MenuItemTemplate& source : items) {
        Item item;
        item.id = source.id;
        item.text = source.text ? source.text : "";
        // An entry with children is a pop-up whatever its id. Id 0 with a null text is a
        // separator, while id 0 with a text stays an ordinary item.
        if (!source.items.empty()) {
            item.flags = MF_POPUP;
            item.popup = std::make_unique<CMenu>();
            item.popup->Fill(source.items);
            // Without this the submenu would refuse AppendMenu.
            item.popup->m_bMade = true;
        } else if (source.id == 0 && !source.text) {
            item.flags = MF_SEPARATOR;
        }
        m_items.push_back(std::move(item));
    }
}

BOOL CMenu::CreatePopupMenu() {
    m_items.clear();
    m_bMade = true;
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    const bool made = m_bMade;
    m_items.clear();
    m_bMade = false;
    return made ? TRUE : FALSE;
}

CMenu* CMenu::GetSubMenu(int position) const {
    if (position < 0 || position >= GetMenuItemCount())
        return nullptr;
    // The menu keeps ownership. Appending more items does not move the submenu itself, so the
    // pointer holds until its item is cleared.
    return m_items[static_cast<size_t>(position)].popup.get();
}

UINT CMenu::GetMenuItemID(int position) const {
    if (position < 0 || position >= GetMenuItemCount() || m_items[static_cast<size_t>(position)].popup)
        return static_cast<UINT>(-1);
    return m_items[static_cast<size_t>(position)].id;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text) {
    if (!m_bMade)
        return FALSE;
    Item item;
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR);
    item.id = (flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(id);
    item.text = text ? text : "";
    m_items.push_back(std::move(item));
    return TRUE;
}

CMenu::Item* CMenu::FindItem(UINT item, UINT flags) {
    return const_cast<Item*>(static_cast<const CMenu*>(this)->FindItem(item, flags));
}

const CMenu::Item* CMenu::FindItem(UINT item, UINT flags) const {
    if (flags & MF_BYPOSITION)
        return item < m_items.size() ? &m_items[item] : nullptr;
    // By command the search goes depth first and the first match wins. A pop-up's own id is not
    // compared, and separators are passed over so that looking for 0 does not hit one.
    for (const Item& candidate : m_items) {
        if (candidate.popup) {
            if (const Item* inner = candidate.popup->FindItem(item, flags))
                return inner;
        } else if (!(candidate.flags & MF_SEPARATOR) && candidate.id == item) {
            return &candidate;
        }
    }
    return nullptr;
}

BOOL CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR newId, const char* text) {
    Item* found = FindItem(item, flags);
    if (!found)
        return FALSE;
    // The pop-up bit and the submenu survive; the other flags are replaced, so leaving out
    // MF_GRAYED enables the item.
    found->flags = (found->flags & MF_POPUP) | (flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR));
    if (!found->popup)
        found->id = (flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(newId);
    found->text = text ? text : "";
    return TRUE;
}

BOOL CMenu::SetMenuItemText(UINT id, const CString& text) {
    Item* found = FindItem(id, MF_BYCOMMAND);
    if (!found)
        return FALSE;
    found->text = text;
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
    Item* found = FindItem(item, enable & MF_BYPOSITION);
    if (!found)
        return static_cast<UINT>(-1);
    const UINT previous = found->flags & (MF_GRAYED | MF_DISABLED);
    // MF_ENABLED is 0, so passing it clears both bits: a greyed pop-up with flags 0x11 ends at
    // 0x10 and the call returns 0x1.
    found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    const Item* found = FindItem(item, flags);
    return found ? found->flags : static_cast<UINT>(-1);
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    const Item* found = FindItem(item, flags);
    text = found ? found->text : CString();
    return text.GetLength();
}

CMenu::TrackHook CMenu::SetTrackHook(TrackHook hook) {
    std::swap(Hook(), hook);
    return hook;
}

void CMenu::FillQtMenu(QMenu& into) const {
    for (const Item& item : m_items) {
        if (item.flags & MF_SEPARATOR) {
            into.addSeparator();
        } else if (item.popup) {
            item.popup->FillQtMenu(*into.addMenu(MenuText(item.text)));
        } else {
            QAction* action = into.addAction(MenuText(item.text));
            action->setData(item.id);
            action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        }
    }
}

UINT CMenu::HookChoice() const {
    const UINT chosen = Hook()(*this);
    // As with a person, a greyed command cannot be chosen.
    const Item* item = chosen ? FindItem(chosen, MF_BYCOMMAND) : nullptr;
    return item && !(item->flags & (MF_GRAYED | MF_DISABLED)) ? chosen : 0;
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) {
    UINT chosen = 0;
    if (Hook()) {
        chosen = HookChoice();
    } else if (IsDisplayWanted()) {
        QMenu menu(owner ? owner->GetWidget() : nullptr);
        FillQtMenu(menu);
        if (QAction* action = menu.exec(QPoint(x, y)))
            chosen = action->data().toUInt();
    }
    if (flags & TPM_RETURNCMD)
        return chosen;
    if (chosen && owner)
        owner->PostCommand(static_cast<int>(chosen));
    return chosen ? TRUE : FALSE;
}

void CMenu::ShowPopupMenu(int x, int y, CWnd* owner, std::function<void(UINT id)> chosen) {
    if (Hook()) {
        if (const UINT id = HookChoice())
            chosen(id);
        return;
    }
    QWidget* parent = owner ? owner->GetWidget() : nullptr;
    if (!IsDisplayWanted() || !parent)
        return;
    auto* menu = new QMenu(parent);
    // The menu outlives this call, since popup does not wait, and deletes itself when it closes
    // rather than staying until the parent goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FillQtMenu(*menu);
    QObject::connect(menu, &QMenu::triggered, parent, [parent, chosen](QAction* action) {
        // The id is copied out because the menu may be gone when the timer fires; parent as
        // context drops a pending timer if the owner's widget dies first.
        const UINT id = action->data().toUInt();
        // Out of the menu's own handling first: the command may open a window or end the owner.
        QTimer::singleShot(0, parent, [chosen, id] { chosen(id); });
    });
    menu->popup(QPoint(x, y));
}
