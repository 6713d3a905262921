#pragma once
// Pop-up menus by resource number. A program registers its menu templates (a table, as the dialog
// templates are text) and windows load, change and track them:
//
//   CMenu menu;
//   menu.LoadMenu(IDR_TRAY_MENU);
//   CMenu* popup = menu.GetSubMenu(0);
//   popup->EnableMenuItem(ID_TRAY_OPTIONS, MF_BYCOMMAND | MF_GRAYED);
//   UINT chosen = popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, this);
//
// Without a display nobody can choose: tracking gives 0 unless a test has set a track hook.
#include "Platform/Afx/String.h"
#include "Platform/Ui/WinUser.h"

#include <functional>
#include <memory>
#include <vector>

class CWnd;
class QMenu;

constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_ENABLED = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_SEPARATOR = 0x800;

constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_NONOTIFY = 0x80;
constexpr UINT TPM_RETURNCMD = 0x100;

// One item of a template: a command (id, text), a separator (id 0, no text) or a pop-up (text and
// items).
struct MenuItemTemplate {
    UINT id = 0;
    const char* text = nullptr;
    std::vector<MenuItemTemplate> items;
};
void RegisterMenuTemplate(UINT menuId, std::vector<MenuItemTemplate> items);

// A name the user gave (a view, a colour) as a menu item's text: shown as it is, each '&' doubled
// so that it makes no access key.
CString MenuTextOfName(const CString& name);

class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // FALSE for an unknown number.
    BOOL LoadMenu(UINT menuId);
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();

    // Null when the item at the position is no pop-up.
    CMenu* GetSubMenu(int position) const;
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // 0 for a separator, -1 for a pop-up or a bad position.
    UINT GetMenuItemID(int position) const;
    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
    BOOL ModifyMenu(UINT item, UINT flags, UINT_PTR newId = 0, const char* text = nullptr);
    // The text of a command, found by id.
    BOOL SetMenuItemText(UINT id, const CString& text);
    // The previous state (MF_GRAYED and MF_DISABLED bits), or -1 when there is no such item.
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;

    // With TPM_RETURNCMD the chosen command (0 for none); otherwise the command is posted to the
    // owner and the result says whether one was chosen.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);
    // Shows the menu and returns at once, for a window whose work goes on meanwhile (the menu
    // answers as the window's thread runs its events). A command chosen is handed to chosen later,
    // from the event loop and only while the owner lives; nothing comes when none is chosen.
    void ShowPopupMenu(int x, int y, CWnd* owner, std::function<void(UINT id)> chosen);

    // Answers every tracked menu instead of a person (tests); returns the previous hook.
    using TrackHook = std::function<UINT(const CMenu& popup)>;
    static TrackHook SetTrackHook(TrackHook hook);

private:
    struct Item {
        UINT id = 0;
        UINT flags = 0;
        CString text;
        std::unique_ptr<CMenu> popup;
    };
    void Fill(const std::vector<MenuItemTemplate>& items);
    void FillQtMenu(QMenu& into) const;
    // The hook's answer, 0 for a greyed command.
    UINT HookChoice() const;
    // Searches pop-ups too when found by command.
    Item* FindItem(UINT item, UINT flags);
    const Item* FindItem(UINT item, UINT flags) const;

    std::vector<Item> m_items;
    bool m_bMade = false;
};
