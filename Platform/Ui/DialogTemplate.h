#pragma once
// A dialog as its resource describes it: positions and sizes in dialog units, styles as the
// window classes read them. Programs keep their templates as .rc-style text (see DialogTemplates.h).
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <vector>

struct DialogTemplate {
    struct Control {
        int id = -1;
        // Window class name: "BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SysListView32",
        // "SysDateTimePick32", "msctls_progress32", "msctls_updown32", "SysTreeView32", ...
        CString className;
        CString text;
        int x = 0, y = 0, cx = 0, cy = 0;
        DWORD style = 0;
        DWORD exStyle = 0;

        bool Is(const char* name) const { return className.CompareNoCase(name) == 0; }
    };

    int id = 0;
    // The id's name where the text gives one (IDD_...), for checks that name a window.
    CString name;
    CString caption;
    int x = 0, y = 0, cx = 0, cy = 0;
    CString fontName;
    int fontSize = 8;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<Control> controls;

    const Control* FindControl(int controlId) const {
        for (const Control& control : controls)
            if (control.id == controlId)
                return &control;
        return nullptr;
    }
};
