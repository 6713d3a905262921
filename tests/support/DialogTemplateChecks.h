#pragma once
// Checks over a program's dialog templates: each access key leads to one control of its window,
// and a control drawn over a group box lies inside it, clear of the group's caption and border.
#include "Platform/Ui/DialogTemplate.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vqtest {

// The letter after a single '&', lower case; 0 when the text has none ("&&" is a plain '&').
inline char AccessKey(const CString& text) {
    const std::string value = text.GetString();
    for (size_t at = 0; at + 1 < value.size(); ++at) {
        if (value[at] != '&')
            continue;
        if (value[at + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(value[at + 1])));
        ++at;
    }
    return 0;
}

inline bool IsGroupBox(const DialogTemplate::Control& control) {
    return control.Is("BUTTON") && (control.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// A combo box's height in a template includes its drop-down list.
inline int DrawnHeight(const DialogTemplate::Control& control) {
    return control.Is("COMBOBOX") ? std::min(control.cy, 14) : control.cy;
}

// Each access key of a window leads to one of its controls. `around` gives the captions of the
// captions a window shows beside a template's controls (a sheet's or wizard's own buttons, for a
// page; a menu bar's).
inline void
ExpectOwnAccessKeys(const std::vector<DialogTemplate>& templates,
                    const std::function<std::vector<std::string>(const DialogTemplate&)>& around = nullptr) {
    for (const DialogTemplate& dialog : templates) {
        SCOPED_TRACE(dialog.caption.GetString());
        std::map<char, std::vector<std::string>> owners;
        for (const DialogTemplate::Control& control : dialog.controls)
            if (const char key = AccessKey(control.text))
                owners[key].emplace_back(control.text.GetString());
        if (around)
            for (const std::string& caption : around(dialog))
                if (const char key = AccessKey(caption.c_str()))
                    owners[key].emplace_back(caption + " (beside the template's)");
        for (const auto& [key, texts] : owners) {
            std::string all;
            for (const std::string& text : texts)
                all += " \"" + text + "\"";
            EXPECT_EQ(texts.size(), 1u) << "Alt+" << key << " leads to" << all;
        }
    }
}

// Each level of a menu and of its pop-ups: an access key leads to one item, and where some items
// have a key every command and pop-up has one. A line with no command (a total shown in the menu)
// needs none, nor does an item the shop named itself (`named`, by command: a view, a colour), whose
// '&' must show as it is.
inline void ExpectOwnMenuKeys(const CMenu& menu, const std::string& path,
                              const std::function<bool(UINT id)>& named = nullptr) {
    std::map<char, std::vector<std::string>> owners;
    std::vector<std::string> keyless;
    for (int position = 0; position < menu.GetMenuItemCount(); ++position) {
        CString text;
        menu.GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION);
        const UINT id = menu.GetMenuItemID(position);
        const CMenu* popup = menu.GetSubMenu(position);
        if (text.IsEmpty())
            continue;
        if (const char key = AccessKey(text))
            owners[key].emplace_back(text.GetString());
        else if ((popup || id != 0) && !(named && !popup && named(id)))
            keyless.emplace_back(text.GetString());
        if (popup)
            ExpectOwnMenuKeys(*popup, path + " > " + text.GetString(), named);
    }
    for (const auto& [key, texts] : owners) {
        std::string all;
        for (const std::string& text : texts)
            all += " \"" + text + "\"";
        EXPECT_EQ(texts.size(), 1u) << path << ": Alt+" << key << " leads to" << all;
    }
    if (!owners.empty())
        for (const std::string& text : keyless)
            ADD_FAILURE() << path << ": \"" << text << "\" has no access key beside items that have";
}

inline void ExpectControlsInsideTheirGroups(const std::vector<DialogTemplate>& templates) {
    // Dialog units: the caption takes the group's top 11, the border 2 on the other sides.
    constexpr int kCaption = 11;
    constexpr int kBorder = 2;
    for (const DialogTemplate& dialog : templates) {
        SCOPED_TRACE(dialog.caption.GetString());
        for (const DialogTemplate::Control& group : dialog.controls) {
            if (!IsGroupBox(group))
                continue;
            for (const DialogTemplate::Control& control : dialog.controls) {
                // A group holding this one is checked the other way round.
                const bool holdsGroup = IsGroupBox(control) && control.x <= group.x && control.y <= group.y &&
                                        control.x + control.cx >= group.x + group.cx &&
                                        control.y + control.cy >= group.y + group.cy;
                if (&control == &group || holdsGroup)
                    continue;
                const int bottom = control.y + DrawnHeight(control);
                const bool overlaps = control.x < group.x + group.cx && control.x + control.cx > group.x &&
                                      control.y < group.y + group.cy && bottom > group.y;
                if (!overlaps)
                    continue;
                const bool inside = control.y >= group.y + kCaption && control.x >= group.x + kBorder &&
                                    control.x + control.cx <= group.x + group.cx - kBorder &&
                                    bottom <= group.y + group.cy - kBorder;
                EXPECT_TRUE(inside) << "\"" << control.text.GetString() << "\" (" << control.id << ") at "
                                    << control.x << "," << control.y << " on the group \""
                                    << group.text.GetString() << "\" at " << group.x << "," << group.y;
            }
        }
    }
}

// Every control lies within its window.
inline void ExpectControlsInsideTheWindow(const std::vector<DialogTemplate>& templates) {
    for (const DialogTemplate& dialog : templates) {
        SCOPED_TRACE(dialog.caption.GetString());
        for (const DialogTemplate::Control& control : dialog.controls) {
            EXPECT_GE(control.x, 0) << control.id;
            EXPECT_GE(control.y, 0) << control.id;
            EXPECT_LE(control.x + control.cx, dialog.cx) << control.id;
            EXPECT_LE(control.y + DrawnHeight(control), dialog.cy) << control.id;
        }
    }
}

} // namespace vqtest
